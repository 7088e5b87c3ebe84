// The CB decoder and the DDCB/FDCB decoder: rotates, shifts, BIT, RES and SET.
// Both decode the opcode by its fields: bits 6-7 the group (rotate/shift,
// BIT, RES, SET), bits 3-5 the kind of rotate or the bit number, bits 0-2
// the operand (B, C, D, E, H, L, (HL), A).
#include "sound/z80/z80_alu.h"

constexpr int OPERAND_AT_HL = 6;

// --- operands by their 3-bit number ---

static uint8_t read_register(const z80_state* z, int operand) {
    switch (operand) {
    case 0: return z->B;
    case 1: return z->C;
    case 2: return z->D;
    case 3: return z->E;
    case 4: return z->H;
    case 5: return z->L;
    default: return z->A;
    }
}

static void write_register(z80_state* z, int operand, uint8_t value) {
    switch (operand) {
    case 0: z->B = value; break;
    case 1: z->C = value; break;
    case 2: z->D = value; break;
    case 3: z->E = value; break;
    case 4: z->H = value; break;
    case 5: z->L = value; break;
    default: z->A = value; break;
    }
}

// Result of a rotate/shift, RES or SET (never BIT) on a value.
static uint8_t modify_by_opcode(z80_state* z, uint8_t opcode, uint8_t value) {
    int field = (opcode >> 3) & 7;
    switch (opcode >> 6) {
    case 0: return z80_rotate_by_kind(z, field, value);
    case 2: return uint8_t(value & ~(1u << field));  // RES
    default: return uint8_t(value | (1u << field));  // SET
    }
}

static bool is_bit_test(uint8_t opcode) { return (opcode >> 6) == 1; }

// --- decoders ---

void z80_exec_cb(z80_state* z, uint8_t opcode) {
    z->t_states += Z80_CB_T_STATES;
    z80_increment_r(z);
    int operand = opcode & 7;
    if (operand != OPERAND_AT_HL) {
        uint8_t value = read_register(z, operand);
        if (is_bit_test(opcode)) {
            z80_bit(z, (opcode >> 3) & 7, value, value);
        } else {
            write_register(z, operand, modify_by_opcode(z, opcode, value));
        }
        return;
    }
    uint16_t hl = z80_get_hl(z);
    uint8_t value = z80_read_byte(z, hl);
    if (is_bit_test(opcode)) {
        // BIT n,(HL) shows the high byte of WZ in Y and X; memory is only read.
        z->t_states += Z80_CB_BIT_HL_EXTRA;
        z80_bit(z, (opcode >> 3) & 7, value, uint8_t(z->WZ >> 8));
        return;
    }
    z->t_states += Z80_CB_HL_EXTRA;
    z80_write_byte(z, hl, modify_by_opcode(z, opcode, value));
}

// DD CB d op / FD CB d op, with the effective address already in WZ. The
// R increments were made by the main and index decoders.
void z80_exec_index_cb(z80_state* z, uint8_t opcode, uint16_t address) {
    uint8_t value = z80_read_byte(z, address);
    if (is_bit_test(opcode)) {
        z->t_states += Z80_INDEX_CB_BIT_T_STATES;
        z80_bit(z, (opcode >> 3) & 7, value, uint8_t(address >> 8));
        return;
    }
    z->t_states += Z80_INDEX_CB_T_STATES;
    uint8_t result = modify_by_opcode(z, opcode, value);
    z80_write_byte(z, address, result);
    // The undocumented forms also leave the result in a register (the real
    // H and L, not the index halves).
    int operand = opcode & 7;
    if (operand != OPERAND_AT_HL) write_register(z, operand, result);
}
