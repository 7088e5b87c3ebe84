// Internals of the interpreter kit shared by its files and its tests: the
// kit's register record, the handler table entry, memory and effective-address
// access, and the helpers that pick a handler template for a decoded record.
#pragma once

#include <cstdint>
#include <type_traits>

#include "exec/m68k/m68k.h"
#include "exec/m68k/m68k_decode.h"
#include "exec/m68k/m68k_semantics.h"

// The kit's own copy of the processor state.
struct m68k_registers {
    uint32_t r[16];     // D0-D7, then A0-A7; r[15] is the active stack pointer
    uint32_t pc;        // all 32 bits kept; fetches use the low 24 (the execute loop
                        // keeps the running PC in a register and stores it here at its end)
    uint32_t other_sp;  // the inactive stack pointer (USP while S = 1, SSP while S = 0)
    uint8_t flag_x, flag_n, flag_z, flag_v, flag_c;  // condition codes, 0 or 1
    uint8_t flag_s;     // supervisor bit
    uint8_t flag_t;     // trace bit: stored, never acted on
    uint8_t int_mask;   // interrupt mask 0-7
    int stopped;        // non-zero after STOP until an interrupt is taken
    int irq_level;      // interrupt level requested by the system, 0-7
    int slice_ended;    // the running execute returns after the current instruction
};

extern m68k_registers m68k;

// What a handler returns: the address of the next instruction in the low 32
// bits and the cycles charged beyond the base charge (signed) in the high 32.
// Both travel in a register, so the execute loop keeps the PC and its cycle
// count out of memory.
typedef uint64_t m68k_step;

inline m68k_step m68k_next(uint32_t pc, int extra_cycles = 0) {
    return (uint64_t)(uint32_t)extra_cycles << 32 | pc;
}
inline uint32_t m68k_step_pc(m68k_step s) { return (uint32_t)s; }
inline int m68k_step_cycles(m68k_step s) { return (int32_t)(uint32_t)(s >> 32); }

// One entry of the handler table: the handler picked for the opcode's record,
// its base charge, and the record's operand fields the handler needs. A
// handler gets the address after the opcode word.
struct m68k_exec_entry;
typedef m68k_step (*m68k_handler)(const m68k_exec_entry& e, uint32_t pc);
struct m68k_exec_entry {
    m68k_handler handler;
    uint8_t cycles;    // base charge
    uint8_t src_reg;   // record's source register
    uint8_t dst_reg;   // record's destination register
    int8_t data;       // quick value, 8-bit displacement, trap number
    uint8_t cond;      // condition code
};

constexpr uint32_t M68K_ADDRESS_MASK = 0xFFFFFF;  // the 68000's 24-bit bus

// Exception vectors the kit raises.
enum {
    VECTOR_ILLEGAL = 4,
    VECTOR_ZERO_DIVIDE = 5,
    VECTOR_CHK = 6,
    VECTOR_TRAPV = 7,
    VECTOR_PRIVILEGE = 8,
    VECTOR_LINE_A = 10,
    VECTOR_LINE_F = 11,
    VECTOR_AUTOVECTOR_BASE = 24,  // level n uses vector 24 + n ($60 + 4n)
    VECTOR_TRAP_BASE = 32,
};

// What an exception costs in the kit, in place of the instruction's base charge.
constexpr int CYCLES_EXCEPTION = 34;     // illegal, line A/F, privilege, TRAP, TRAPV
constexpr int CYCLES_CHK_TRAP = 40;
constexpr int CYCLES_ZERO_DIVIDE = 38;
constexpr int CYCLES_INTERRUPT = 44;

// --- shared operations of the kit (m68k_interp.cpp) ---

uint16_t m68k_compose_sr();
// An SR write made by an instruction whose next address is `pc`: moves the
// stack pointers when S changes, then takes an interrupt that the new mask
// lets through (continuing at its handler, 44 cycles more).
[[gnu::noinline]] m68k_step m68k_write_sr(uint16_t sr, uint32_t pc);
// Exception processing: supervisor state, push PC then SR, load the vector;
// returns the handler's address (also left in m68k.pc).
[[gnu::noinline, gnu::cold]] uint32_t m68k_exception(int vector, uint32_t pushed_pc);
// An instruction that ends in an exception: its base charge is taken back
// and the exception's own cost charged instead.
[[gnu::noinline, gnu::cold]] m68k_step m68k_instruction_exception(const m68k_exec_entry& e, int vector,
                                                                  uint32_t pushed_pc, int cost);
// Ends the running execute after the current instruction.
void m68k_end_slice();

// --- instruction stream ---

inline uint32_t m68k_fetch16(uint32_t& pc) {
    uint32_t v = interp_read_imm16(pc & M68K_ADDRESS_MASK);
    pc += 2;
    return v;
}

inline uint32_t m68k_fetch32(uint32_t& pc) {
    uint32_t v = interp_read_imm32(pc & M68K_ADDRESS_MASK);
    pc += 4;
    return v;
}

// --- data accesses: addresses cut to 24 bits, bit 0 kept ---

template <int SIZE>
inline uint32_t m68k_read(uint32_t address) {
    address &= M68K_ADDRESS_MASK;
    if constexpr (SIZE == 1) return interp_read8(address);
    else if constexpr (SIZE == 2) return interp_read16(address);
    else return interp_read32(address);
}

template <int SIZE>
inline void m68k_write(uint32_t address, uint32_t value) {
    address &= M68K_ADDRESS_MASK;
    if constexpr (SIZE == 1) interp_write8(address, value & 0xFF);
    else if constexpr (SIZE == 2) interp_write16(address, value & 0xFFFF);
    else interp_write32(address, value);
}

// A long written low word first (MOVE.L and MOVEM.L to -(An)).
inline void m68k_write32_low_first(uint32_t address, uint32_t value) {
    interp_write16((address + 2) & M68K_ADDRESS_MASK, value & 0xFFFF);
    interp_write16(address & M68K_ADDRESS_MASK, value >> 16);
}

// --- registers ---

template <int SIZE>
inline void m68k_set_dreg(int reg, uint32_t value) {
    constexpr uint32_t mask = m68k_size_mask<SIZE>;
    if constexpr (SIZE == 4) m68k.r[reg] = value;
    else m68k.r[reg] = (m68k.r[reg] & ~mask) | (value & mask);
}

// (An)+ and -(An) step: the operand size, but 2 for a byte on A7.
template <int SIZE>
inline uint32_t m68k_address_step(int reg) {
    if constexpr (SIZE == 1) return reg == 7 ? 2 : 1;
    else return SIZE;
}

// --- effective addresses ---

// d8(base,Xn) from the brief extension word.
inline uint32_t m68k_index_address(uint32_t base, uint32_t& pc) {
    uint32_t ext = m68k_fetch16(pc);
    uint32_t index = m68k.r[(ext >> 12) & 15];
    if (!(ext & 0x0800)) index = (uint32_t)(int32_t)(int16_t)index;
    return base + (uint32_t)(int32_t)(int8_t)ext + index;
}

// The address of a memory operand, with the register step of (An)+ / -(An).
template <int MODE, int SIZE>
inline uint32_t m68k_ea_address(int reg, uint32_t& pc) {
    if constexpr (MODE == EA_IND) {
        return m68k.r[8 + reg];
    } else if constexpr (MODE == EA_POSTINC) {
        uint32_t a = m68k.r[8 + reg];
        m68k.r[8 + reg] = a + m68k_address_step<SIZE>(reg);
        return a;
    } else if constexpr (MODE == EA_PREDEC) {
        uint32_t a = m68k.r[8 + reg] - m68k_address_step<SIZE>(reg);
        m68k.r[8 + reg] = a;
        return a;
    } else if constexpr (MODE == EA_DISP) {
        uint32_t base = m68k.r[8 + reg];
        return base + (uint32_t)(int32_t)(int16_t)m68k_fetch16(pc);
    } else if constexpr (MODE == EA_INDEX) {
        return m68k_index_address(m68k.r[8 + reg], pc);
    } else if constexpr (MODE == EA_ABSW) {
        return (uint32_t)(int32_t)(int16_t)m68k_fetch16(pc);
    } else if constexpr (MODE == EA_ABSL) {
        return m68k_fetch32(pc);
    } else if constexpr (MODE == EA_PCDISP) {
        uint32_t base = pc;
        return base + (uint32_t)(int32_t)(int16_t)m68k_fetch16(pc);
    } else if constexpr (MODE == EA_PCINDEX) {
        return m68k_index_address(pc, pc);
    } else {
        return 0;
    }
}

template <int MODE>
constexpr bool m68k_is_memory_mode = MODE >= EA_IND && MODE <= EA_PCINDEX;

// The value of a source operand of the size (zero-extended).
template <int MODE, int SIZE>
inline uint32_t m68k_read_ea(int reg, uint32_t& pc) {
    constexpr uint32_t mask = m68k_size_mask<SIZE>;
    if constexpr (MODE == EA_DREG) return m68k.r[reg] & mask;
    else if constexpr (MODE == EA_AREG) return m68k.r[8 + reg] & mask;
    else if constexpr (MODE == EA_IMM) {
        if constexpr (SIZE == 4) return m68k_fetch32(pc);
        else return m68k_fetch16(pc) & mask;
    } else return m68k_read<SIZE>(m68k_ea_address<MODE, SIZE>(reg, pc));
}

// Writes a destination operand of the size that was not read first.
template <int MODE, int SIZE>
inline void m68k_write_ea(int reg, uint32_t& pc, uint32_t value) {
    if constexpr (MODE == EA_DREG) m68k_set_dreg<SIZE>(reg, value);
    else if constexpr (MODE == EA_AREG) m68k.r[8 + reg] = value;
    else if constexpr (m68k_is_memory_mode<MODE>) m68k_write<SIZE>(m68k_ea_address<MODE, SIZE>(reg, pc), value);
}

// A read-modify-write operand: the address is computed once, by read().
template <int MODE, int SIZE>
struct m68k_rmw {
    int reg;
    uint32_t address = 0;
    explicit m68k_rmw(int r) : reg(r) {}
    uint32_t read(uint32_t& pc) {
        if constexpr (MODE == EA_DREG) return m68k.r[reg] & m68k_size_mask<SIZE>;
        else {
            address = m68k_ea_address<MODE, SIZE>(reg, pc);
            return m68k_read<SIZE>(address);
        }
    }
    void write(uint32_t value) {
        if constexpr (MODE == EA_DREG) m68k_set_dreg<SIZE>(reg, value);
        else m68k_write<SIZE>(address, value);
    }
};

// --- picking a handler template for a record ---

template <int V>
using m68k_const = std::integral_constant<int, V>;

template <class Fn>
inline m68k_handler m68k_pick_size(int size, Fn fn) {
    switch (size) {
    case 1: return fn(m68k_const<1>{});
    case 2: return fn(m68k_const<2>{});
    default: return fn(m68k_const<4>{});
    }
}

// A condition code (Bcc, Scc, DBcc) as a constant, so that its test folds.
template <class Fn>
inline m68k_handler m68k_pick_cond(int cond, Fn fn) {
    switch (cond & 15) {
    case 0: return fn(m68k_const<0>{});
    case 1: return fn(m68k_const<1>{});
    case 2: return fn(m68k_const<2>{});
    case 3: return fn(m68k_const<3>{});
    case 4: return fn(m68k_const<4>{});
    case 5: return fn(m68k_const<5>{});
    case 6: return fn(m68k_const<6>{});
    case 7: return fn(m68k_const<7>{});
    case 8: return fn(m68k_const<8>{});
    case 9: return fn(m68k_const<9>{});
    case 10: return fn(m68k_const<10>{});
    case 11: return fn(m68k_const<11>{});
    case 12: return fn(m68k_const<12>{});
    case 13: return fn(m68k_const<13>{});
    case 14: return fn(m68k_const<14>{});
    default: return fn(m68k_const<15>{});
    }
}

// Any of the twelve effective-address modes.
template <class Fn>
inline m68k_handler m68k_pick_mode(int mode, Fn fn) {
    switch (mode) {
    case EA_DREG: return fn(m68k_const<EA_DREG>{});
    case EA_AREG: return fn(m68k_const<EA_AREG>{});
    case EA_IND: return fn(m68k_const<EA_IND>{});
    case EA_POSTINC: return fn(m68k_const<EA_POSTINC>{});
    case EA_PREDEC: return fn(m68k_const<EA_PREDEC>{});
    case EA_DISP: return fn(m68k_const<EA_DISP>{});
    case EA_INDEX: return fn(m68k_const<EA_INDEX>{});
    case EA_ABSW: return fn(m68k_const<EA_ABSW>{});
    case EA_ABSL: return fn(m68k_const<EA_ABSL>{});
    case EA_PCDISP: return fn(m68k_const<EA_PCDISP>{});
    case EA_PCINDEX: return fn(m68k_const<EA_PCINDEX>{});
    case EA_IMM: return fn(m68k_const<EA_IMM>{});
    default: return nullptr;
    }
}

// Only the alterable modes Dn .. abs.L (destinations).
template <class Fn>
inline m68k_handler m68k_pick_alterable(int mode, Fn fn) {
    switch (mode) {
    case EA_DREG: return fn(m68k_const<EA_DREG>{});
    case EA_AREG: return fn(m68k_const<EA_AREG>{});
    case EA_IND: return fn(m68k_const<EA_IND>{});
    case EA_POSTINC: return fn(m68k_const<EA_POSTINC>{});
    case EA_PREDEC: return fn(m68k_const<EA_PREDEC>{});
    case EA_DISP: return fn(m68k_const<EA_DISP>{});
    case EA_INDEX: return fn(m68k_const<EA_INDEX>{});
    case EA_ABSW: return fn(m68k_const<EA_ABSW>{});
    case EA_ABSL: return fn(m68k_const<EA_ABSL>{});
    default: return nullptr;
    }
}

// Handler families, one per file; each returns null for records it does not own.
m68k_handler m68k_select_move(const m68k_instr& in);
m68k_handler m68k_select_alu(const m68k_instr& in);
m68k_handler m68k_select_shift_bit(const m68k_instr& in);
m68k_handler m68k_select_flow(const m68k_instr& in);

// The handler table entry of an opcode word (for tests).
const m68k_exec_entry& m68k_exec_entry_for(uint16_t opcode);
