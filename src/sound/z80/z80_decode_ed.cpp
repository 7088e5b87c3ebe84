// The ED decoder: port I/O through (C), 16-bit arithmetic with carry, the
// 16-bit loads through memory, interrupt control, the I and R registers,
// RLD/RRD and the block instructions. Opcodes that are not instructions
// print a line and do nothing else.
#include <cstdio>

#include "sound/z80/z80_alu.h"

// --- loads through memory ---

static void store_word_at_immediate(z80_state* z, uint16_t value) {
    uint16_t address = z80_fetch_word(z);
    z80_write_word(z, address, value);
    z->WZ = uint16_t(address + 1);
}

static uint16_t load_word_from_immediate(z80_state* z) {
    uint16_t address = z80_fetch_word(z);
    z->WZ = uint16_t(address + 1);
    return z80_read_word(z, address);
}

// LD A,I and LD A,R: S and Z of the value, P/V = iff2, H = N = 0; Y, X and C kept.
static void load_a_with_flags(z80_state* z, uint8_t value) {
    z->A = value;
    z->flag_byte = uint8_t((z->flag_byte & (Z80_FLAGS_YX | Z80_FLAG_C)) |
                           (z80_flags_szyx[value] & (Z80_FLAG_S | Z80_FLAG_Z)) |
                           (z->control & Z80_IFF2 ? Z80_FLAG_PV : 0));
}

// RLD and RRD rotate a digit between A's low nibble and the byte at (HL).
static void set_digit_rotate_flags(z80_state* z, uint16_t hl) {
    z->flag_byte = uint8_t(z80_flags_szyxp[z->A] | (z->flag_byte & Z80_FLAG_C));
    z->WZ = uint16_t(hl + 1);
}

static void rotate_digit_right(z80_state* z) {
    uint16_t hl = z80_get_hl(z);
    uint8_t v = z80_read_byte(z, hl);
    z80_write_byte(z, hl, uint8_t(z->A << 4 | v >> 4));
    z->A = uint8_t((z->A & 0xF0) | (v & 0x0F));
    set_digit_rotate_flags(z, hl);
}

static void rotate_digit_left(z80_state* z) {
    uint16_t hl = z80_get_hl(z);
    uint8_t v = z80_read_byte(z, hl);
    z80_write_byte(z, hl, uint8_t(v << 4 | (z->A & 0x0F)));
    z->A = uint8_t((z->A & 0xF0) | (v >> 4));
    set_digit_rotate_flags(z, hl);
}

// --- block repeats: one pass per step ---

// Going round again: back to the ED byte, so that the next step (after any
// interrupt) runs the next pass.
static void repeat_block(z80_state* z) {
    z->PC = uint16_t(z->PC - 2);
    z->t_states += Z80_REPEAT_EXTRA;
}

static void load_repeat(z80_state* z, int step) {
    z80_ldi(z, step);
    if (z80_get_bc(z) != 0) {
        repeat_block(z);
        z->WZ = uint16_t(z->PC + 1);
    }
}

static void compare_increment_repeat(z80_state* z) {
    z80_cpi(z, 1);
    if (z80_get_bc(z) != 0 && !(z->flag_byte & Z80_FLAG_Z)) {
        repeat_block(z);
        z->WZ = uint16_t(z->PC + 1);
    } else {
        z->WZ = uint16_t(z->WZ + 1);
    }
}

static void compare_decrement_repeat(z80_state* z) {
    z80_cpi(z, -1);
    if (z80_get_bc(z) != 0 && !(z->flag_byte & Z80_FLAG_Z)) {
        repeat_block(z);
    } else {
        z->WZ = uint16_t(z->WZ + 1);
    }
}

static void input_repeat(z80_state* z, int step) {
    z80_ini(z, step);
    if (z->B != 0) repeat_block(z);
}

static void output_repeat(z80_state* z, int step) {
    z80_outi(z, step);
    if (z->B != 0) repeat_block(z);
}

// --- the decoder ---

void z80_exec_ed(z80_state* z, uint8_t opcode) {
    z->t_states += z80_ed_t_states[opcode];
    z80_increment_r(z);
    switch (opcode) {
    case 0x40: z80_in_r_c(z, z->B); break;  // IN B,(C)
    case 0x41: z->port_out(z, z->C, z->B); break;  // OUT (C),B
    case 0x42: z80_sbc_hl(z, z80_get_bc(z)); break;  // SBC HL,BC
    case 0x43: store_word_at_immediate(z, z80_get_bc(z)); break;  // LD (nn),BC
    case 0x44: case 0x4C: case 0x54: case 0x5C:
    case 0x64: case 0x6C: case 0x74: case 0x7C: z80_neg(z); break;  // NEG and mirrors
    case 0x45: case 0x55: case 0x5D: case 0x65:
    case 0x6D: case 0x75: case 0x7D:  // RETN and mirrors
        z->control = uint8_t((z->control & ~Z80_IFF1) | ((z->control & Z80_IFF2) >> 1));
        z80_ret(z);
        break;
    case 0x4D: z80_ret(z); break;  // RETI
    case 0x46: case 0x66: z->interrupt_mode = 0; break;  // IM 0
    case 0x56: case 0x76: z->interrupt_mode = 1; break;  // IM 1
    case 0x5E: case 0x7E: z->interrupt_mode = 2; break;  // IM 2
    case 0x47: z->I = z->A; break;  // LD I,A
    case 0x48: z80_in_r_c(z, z->C); break;  // IN C,(C)
    case 0x49: z->port_out(z, z->C, z->C); break;  // OUT (C),C
    case 0x4A: z80_adc_hl(z, z80_get_bc(z)); break;  // ADC HL,BC
    case 0x4B: z80_set_bc(z, load_word_from_immediate(z)); break;  // LD BC,(nn)
    case 0x4F: z->R = z->A; break;  // LD R,A: the one write of R's bit 7

    case 0x50: z80_in_r_c(z, z->D); break;  // IN D,(C)
    case 0x51: z->port_out(z, z->C, z->D); break;  // OUT (C),D
    case 0x52: z80_sbc_hl(z, z80_get_de(z)); break;  // SBC HL,DE
    case 0x53: store_word_at_immediate(z, z80_get_de(z)); break;  // LD (nn),DE
    case 0x57: load_a_with_flags(z, z->I); break;  // LD A,I
    case 0x58: z80_in_r_c(z, z->E); break;  // IN E,(C)
    case 0x59: z->port_out(z, z->C, z->E); break;  // OUT (C),E
    case 0x5A: z80_adc_hl(z, z80_get_de(z)); break;  // ADC HL,DE
    case 0x5B: z80_set_de(z, load_word_from_immediate(z)); break;  // LD DE,(nn)
    case 0x5F: load_a_with_flags(z, z->R); break;  // LD A,R, after this instruction's increments

    case 0x60: z80_in_r_c(z, z->H); break;  // IN H,(C)
    case 0x61: z->port_out(z, z->C, z->H); break;  // OUT (C),H
    case 0x62: z80_sbc_hl(z, z80_get_hl(z)); break;  // SBC HL,HL
    case 0x63: store_word_at_immediate(z, z80_get_hl(z)); break;  // LD (nn),HL
    case 0x67: rotate_digit_right(z); break;  // RRD
    case 0x68: z80_in_r_c(z, z->L); break;  // IN L,(C)
    case 0x69: z->port_out(z, z->C, z->L); break;  // OUT (C),L
    case 0x6A: z80_adc_hl(z, z80_get_hl(z)); break;  // ADC HL,HL
    case 0x6B: z80_set_hl(z, load_word_from_immediate(z)); break;  // LD HL,(nn)
    case 0x6F: rotate_digit_left(z); break;  // RLD

    case 0x70: {  // IN F,(C): flags only, the byte is dropped
        uint8_t discarded;
        z80_in_r_c(z, discarded);
        break;
    }
    case 0x71: z->port_out(z, z->C, 0); break;  // OUT (C),0
    case 0x72: z80_sbc_hl(z, z->SP); break;  // SBC HL,SP
    case 0x73: store_word_at_immediate(z, z->SP); break;  // LD (nn),SP
    case 0x78:  // IN A,(C)
        z80_in_r_c(z, z->A);
        z->WZ = uint16_t(z80_get_bc(z) + 1);
        break;
    case 0x79:  // OUT (C),A
        z->port_out(z, z->C, z->A);
        z->WZ = uint16_t(z80_get_bc(z) + 1);
        break;
    case 0x7A: z80_adc_hl(z, z->SP); break;  // ADC HL,SP
    case 0x7B: z->SP = load_word_from_immediate(z); break;  // LD SP,(nn)

    case 0xA0: z80_ldi(z, 1); break;  // LDI
    case 0xA1: z80_cpi(z, 1); break;  // CPI
    case 0xA2: z80_ini(z, 1); break;  // INI
    case 0xA3: z80_outi(z, 1); break;  // OUTI
    case 0xA8: z80_ldd(z); break;  // LDD
    case 0xA9: z80_cpd(z); break;  // CPD
    case 0xAA: z80_ini(z, -1); break;  // IND
    case 0xAB: z80_outi(z, -1); break;  // OUTD
    case 0xB0: load_repeat(z, 1); break;  // LDIR
    case 0xB1: compare_increment_repeat(z); break;  // CPIR
    case 0xB2: input_repeat(z, 1); break;  // INIR
    case 0xB3: output_repeat(z, 1); break;  // OTIR
    case 0xB8: load_repeat(z, -1); break;  // LDDR
    case 0xB9: compare_decrement_repeat(z); break;  // CPDR
    case 0xBA: input_repeat(z, -1); break;  // INDR
    case 0xBB: output_repeat(z, -1); break;  // OTDR

    default:  // not an instruction: an 8 T-state no-op
        fprintf(stderr, "unknown ED opcode: %02X\n", opcode);
        break;
    }
}
