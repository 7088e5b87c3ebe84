// Internals of the Z80 interpreter shared by its decoders and its tests: flag
// bits of the packed flag byte, the T-state tables, the memory primitives and
// the decoder entry points.
#pragma once

#include <array>
#include <cstdint>

#include "sound/z80/z80.h"

// --- flag bits of flag_byte (the F register reversed) ---
constexpr uint8_t Z80_FLAG_S = 0x01;
constexpr uint8_t Z80_FLAG_Z = 0x02;
constexpr uint8_t Z80_FLAG_Y = 0x04;  // copy of a result bit 5
constexpr uint8_t Z80_FLAG_H = 0x08;
constexpr uint8_t Z80_FLAG_X = 0x10;  // copy of a result bit 3
constexpr uint8_t Z80_FLAG_PV = 0x20;
constexpr uint8_t Z80_FLAG_N = 0x40;
constexpr uint8_t Z80_FLAG_C = 0x80;
constexpr uint8_t Z80_FLAGS_YX = Z80_FLAG_Y | Z80_FLAG_X;

// --- interrupt and fixed costs ---
constexpr uint16_t Z80_NMI_VECTOR = 0x0066;
constexpr uint16_t Z80_IM1_VECTOR = 0x0038;
constexpr uint32_t Z80_NMI_T_STATES = 11;
constexpr uint32_t Z80_IM0_T_STATES = 11;  // plus the opcode's own count
constexpr uint32_t Z80_IM1_T_STATES = 13;
constexpr uint32_t Z80_IM2_T_STATES = 19;
constexpr uint32_t Z80_CB_T_STATES = 8;
constexpr uint32_t Z80_CB_HL_EXTRA = 7;      // rotate, shift, RES, SET on (HL)
constexpr uint32_t Z80_CB_BIT_HL_EXTRA = 4;  // BIT n,(HL)
constexpr uint32_t Z80_INDEX_CB_BIT_T_STATES = 20;
constexpr uint32_t Z80_INDEX_CB_T_STATES = 23;
constexpr uint32_t Z80_JR_TAKEN_EXTRA = 5;  // JR cc and DJNZ
constexpr uint32_t Z80_CALL_TAKEN_EXTRA = 7;
constexpr uint32_t Z80_RET_TAKEN_EXTRA = 6;
constexpr uint32_t Z80_REPEAT_EXTRA = 5;  // a block instruction that goes round again

// --- tables ---
// Base T-states per opcode: whole unprefixed instruction (not-taken counts,
// prefixes 0); whole ED instruction with its prefix (single pass for the
// block instructions, 8 for non-instructions); whole DD/FD instruction with
// its prefix (4 where the index register is not involved, 0 for CB).
extern const uint8_t z80_main_t_states[256];
extern const uint8_t z80_ed_t_states[256];
extern const uint8_t z80_index_t_states[256];

// Bit reversal, which converts between flag_byte and the F layout.
inline constexpr std::array<uint8_t, 256> z80_reverse_bits = [] {
    std::array<uint8_t, 256> table{};
    for (int v = 0; v < 256; v++) {
        int r = 0;
        for (int b = 0; b < 8; b++) r |= ((v >> b) & 1) << (7 - b);
        table[v] = uint8_t(r);
    }
    return table;
}();

// S, Z, Y and X of a byte value, in flag_byte layout.
inline constexpr std::array<uint8_t, 256> z80_flags_szyx = [] {
    std::array<uint8_t, 256> table{};
    for (int v = 0; v < 256; v++) {
        table[v] = uint8_t((v & 0x80 ? Z80_FLAG_S : 0) | (v == 0 ? Z80_FLAG_Z : 0) |
                           (v & 0x20 ? Z80_FLAG_Y : 0) | (v & 0x08 ? Z80_FLAG_X : 0));
    }
    return table;
}();

// The same plus P/V = even parity.
inline constexpr std::array<uint8_t, 256> z80_flags_szyxp = [] {
    std::array<uint8_t, 256> table{};
    for (int v = 0; v < 256; v++) {
        int bits = 0;
        for (int b = 0; b < 8; b++) bits += (v >> b) & 1;
        table[v] = uint8_t(z80_flags_szyx[v] | ((bits & 1) == 0 ? Z80_FLAG_PV : 0));
    }
    return table;
}();

// Control-bit combinations that call for the interrupt check: an NMI, or
// an IRQ with interrupts enabled.
inline constexpr std::array<uint8_t, 256> z80_interrupt_check_needed = [] {
    std::array<uint8_t, 256> table{};
    for (int c = 0; c < 256; c++) {
        bool irq = (c & (Z80_IFF1 | Z80_INT_PENDING)) == (Z80_IFF1 | Z80_INT_PENDING);
        table[c] = (c & Z80_NMI_PENDING) || irq;
    }
    return table;
}();

// Y and X of a byte value, in flag_byte layout (bit 5 -> bit 2, bit 3 -> bit 4).
inline uint8_t z80_flags_yx(uint8_t value) { return z80_flags_szyx[value] & Z80_FLAGS_YX; }

// 1 when a byte has an even number of set bits.
inline int z80_parity(uint8_t value) { return (z80_flags_szyxp[value] & Z80_FLAG_PV) != 0; }

// --- register helpers ---
// R after one increment: the low 7 bits count, bit 7 stays. A table look-up
// is the shortest form of the one thing every opcode fetch does.
inline constexpr std::array<uint8_t, 256> z80_r_incremented = [] {
    std::array<uint8_t, 256> table{};
    for (int r = 0; r < 256; r++) table[r] = uint8_t((r & 0x80) | ((r + 1) & 0x7F));
    return table;
}();
inline void z80_increment_r(z80_state* z) { z->R = z80_r_incremented[z->R]; }
inline void z80_decrement_r(z80_state* z) { z->R = uint8_t((z->R & 0x80) | ((z->R - 1) & 0x7F)); }

// Pairs are read as two byte loads on purpose (written as * 256 + so that
// the compiler does not merge them): one 16-bit load right after a byte
// store to either half cannot be served from the store buffer and stalls.
inline uint16_t z80_get_bc(const z80_state* z) { return uint16_t(z->B * 256 + z->C); }
inline uint16_t z80_get_de(const z80_state* z) { return uint16_t(z->D * 256 + z->E); }
inline uint16_t z80_get_hl(const z80_state* z) { return uint16_t(z->H * 256 + z->L); }
inline void z80_set_bc(z80_state* z, uint16_t v) { z->B = uint8_t(v >> 8); z->C = uint8_t(v); }
inline void z80_set_de(z80_state* z, uint16_t v) { z->D = uint8_t(v >> 8); z->E = uint8_t(v); }
inline void z80_set_hl(z80_state* z, uint16_t v) { z->H = uint8_t(v >> 8); z->L = uint8_t(v); }

// F in the Z80's own layout, as PUSH AF and EX AF,AF' see it.
inline uint8_t z80_get_f(const z80_state* z) { return z80_reverse_bits[z->flag_byte]; }
inline void z80_set_f(z80_state* z, uint8_t f) { z->flag_byte = z80_reverse_bits[f]; }

// --- memory primitives; addresses wrap at 16 bits ---
inline uint8_t z80_read_byte(z80_state* z, uint16_t address) {
    return z->read_byte(z->callback_context, address);
}
inline void z80_write_byte(z80_state* z, uint16_t address, uint8_t value) {
    z->write_byte(z->callback_context, address, value);
}
inline uint8_t z80_fetch_byte(z80_state* z) {
    uint16_t pc = z->PC;
    z->PC = uint16_t(pc + 1);
    return z80_read_byte(z, pc);
}
// PC is stored once, past both bytes, before they are read.
inline uint16_t z80_fetch_word(z80_state* z) {
    uint16_t pc = z->PC;
    z->PC = uint16_t(pc + 2);
    uint8_t low = z80_read_byte(z, pc);
    return uint16_t(z80_read_byte(z, uint16_t(pc + 1)) << 8 | low);
}
// The same at a PC the caller holds in a register (it equals z->PC). PC in
// the state is stored past the operand before the read, and the caller goes
// on from its own copy: reloading PC from the state after a callback would
// wait for that store on every instruction.
inline uint8_t z80_fetch_byte_at(z80_state* z, uint16_t pc) {
    z->PC = uint16_t(pc + 1);
    return z80_read_byte(z, pc);
}
inline uint16_t z80_fetch_word_at(z80_state* z, uint16_t pc) {
    z->PC = uint16_t(pc + 2);
    uint8_t low = z80_read_byte(z, pc);
    return uint16_t(z80_read_byte(z, uint16_t(pc + 1)) << 8 | low);
}
inline uint16_t z80_read_word(z80_state* z, uint16_t address) {
    uint8_t low = z80_read_byte(z, address);
    return uint16_t(z80_read_byte(z, uint16_t(address + 1)) << 8 | low);
}
inline void z80_write_word(z80_state* z, uint16_t address, uint16_t value) {
    z80_write_byte(z, address, uint8_t(value));
    z80_write_byte(z, uint16_t(address + 1), uint8_t(value >> 8));
}
inline void z80_push_word(z80_state* z, uint16_t value) {
    z->SP = uint16_t(z->SP - 2);
    z80_write_word(z, z->SP, value);
}
inline uint16_t z80_pop_word(z80_state* z) {
    uint16_t value = z80_read_word(z, z->SP);
    z->SP = uint16_t(z->SP + 2);
    return value;
}
inline void z80_call(z80_state* z, uint16_t target) {
    z80_push_word(z, z->PC);
    z->PC = target;
    z->WZ = target;
}
inline void z80_ret(z80_state* z) {
    z->PC = z80_pop_word(z);
    z->WZ = z->PC;
}

// --- decoders ---
// Each adds its table's T-states, increments R and executes; prefixes fetch
// and run the rest of their instruction inside the call.
void z80_exec_main(z80_state* z, uint8_t opcode);
// The same with PC (the address after the opcode) passed in as well.
void z80_exec_main_at(z80_state* z, uint8_t opcode, uint16_t pc);
void z80_exec_cb(z80_state* z, uint8_t opcode);
void z80_exec_ed(z80_state* z, uint8_t opcode);
void z80_exec_index(z80_state* z, uint8_t opcode, uint16_t& index);
void z80_exec_index_cb(z80_state* z, uint8_t opcode, uint16_t address);

// The check at the end of every step: EI delay, NMI, then IRQ.
void z80_process_interrupts(z80_state* z);
