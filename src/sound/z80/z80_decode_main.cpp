// The unprefixed decoder: one switch over the opcode, its T-states from the
// main table. The prefixes CB, ED, DD and FD fetch their next byte here and
// hand the rest of the instruction to their own decoders.
#include "sound/z80/z80_alu.h"

// --- instructions with more than a line of work ---

static void exchange_af(z80_state* z) {
    uint8_t a = z->A;
    uint8_t f = z80_get_f(z);
    z->A = z->A_alt;
    z80_set_f(z, z->F_alt);
    z->A_alt = a;
    z->F_alt = f;
}

static void exchange_register_sets(z80_state* z) {
    uint8_t t;
    t = z->B; z->B = z->B_alt; z->B_alt = t;
    t = z->C; z->C = z->C_alt; z->C_alt = t;
    t = z->D; z->D = z->D_alt; z->D_alt = t;
    t = z->E; z->E = z->E_alt; z->E_alt = t;
    t = z->H; z->H = z->H_alt; z->H_alt = t;
    t = z->L; z->L = z->L_alt; z->L_alt = t;
}

// LD (BC),A and LD (DE),A: WZ = A in the high byte, the address's low byte + 1 below.
static void store_a_at_pair(z80_state* z, uint16_t address) {
    z80_write_byte(z, address, z->A);
    z->WZ = uint16_t(z->A << 8 | ((address + 1) & 0xFF));
}

static void load_a_from_pair(z80_state* z, uint16_t address) {
    z->A = z80_read_byte(z, address);
    z->WZ = uint16_t(address + 1);
}

static void increment_at_hl(z80_state* z) {
    uint16_t hl = z80_get_hl(z);
    z80_write_byte(z, hl, z80_inc_byte(z, z80_read_byte(z, hl)));
}

static void decrement_at_hl(z80_state* z) {
    uint16_t hl = z80_get_hl(z);
    z80_write_byte(z, hl, z80_dec_byte(z, z80_read_byte(z, hl)));
}

static void exchange_top_of_stack_with_hl(z80_state* z) {
    uint16_t top = z80_read_word(z, z->SP);
    z80_write_word(z, z->SP, z80_get_hl(z));
    z80_set_hl(z, top);
    z->WZ = top;
}

static void output_a_to_immediate_port(z80_state* z) {
    uint8_t port = z80_fetch_byte(z);
    z->port_out(z, port, z->A);
    z->WZ = uint16_t(z->A << 8 | ((port + 1) & 0xFF));
}

static void input_a_from_immediate_port(z80_state* z) {
    uint8_t port = z80_fetch_byte(z);
    z->WZ = uint16_t((z->A << 8 | port) + 1);
    z->A = z->port_in(z, port);
}

// --- the decoder ---

void z80_exec_main(z80_state* z, uint8_t opcode) {
    z->t_states += z80_main_t_states[opcode];
    z80_increment_r(z);
    uint8_t f = z->flag_byte;  // for the conditions
    switch (opcode) {
    case 0x00: break;  // NOP
    case 0x01: z80_set_bc(z, z80_fetch_word(z)); break;  // LD BC,nn
    case 0x02: store_a_at_pair(z, z80_get_bc(z)); break;  // LD (BC),A
    case 0x03: z80_set_bc(z, uint16_t(z80_get_bc(z) + 1)); break;  // INC BC
    case 0x04: z->B = z80_inc_byte(z, z->B); break;  // INC B
    case 0x05: z->B = z80_dec_byte(z, z->B); break;  // DEC B
    case 0x06: z->B = z80_fetch_byte(z); break;  // LD B,n
    case 0x07: z80_rlca(z); break;  // RLCA
    case 0x08: exchange_af(z); break;  // EX AF,AF'
    case 0x09: z80_add_hl(z, z80_get_bc(z)); break;  // ADD HL,BC
    case 0x0A: load_a_from_pair(z, z80_get_bc(z)); break;  // LD A,(BC)
    case 0x0B: z80_set_bc(z, uint16_t(z80_get_bc(z) - 1)); break;  // DEC BC
    case 0x0C: z->C = z80_inc_byte(z, z->C); break;  // INC C
    case 0x0D: z->C = z80_dec_byte(z, z->C); break;  // DEC C
    case 0x0E: z->C = z80_fetch_byte(z); break;  // LD C,n
    case 0x0F: z80_rrca(z); break;  // RRCA

    case 0x10: z->B = uint8_t(z->B - 1); z80_jr_cond(z, z->B != 0); break;  // DJNZ e
    case 0x11: z80_set_de(z, z80_fetch_word(z)); break;  // LD DE,nn
    case 0x12: store_a_at_pair(z, z80_get_de(z)); break;  // LD (DE),A
    case 0x13: z80_set_de(z, uint16_t(z80_get_de(z) + 1)); break;  // INC DE
    case 0x14: z->D = z80_inc_byte(z, z->D); break;  // INC D
    case 0x15: z->D = z80_dec_byte(z, z->D); break;  // DEC D
    case 0x16: z->D = z80_fetch_byte(z); break;  // LD D,n
    case 0x17: z80_rla(z); break;  // RLA
    case 0x18: {  // JR e: always taken, WZ untouched
        int8_t d = int8_t(z80_fetch_byte(z));
        z->PC = uint16_t(z->PC + d);
        break;
    }
    case 0x19: z80_add_hl(z, z80_get_de(z)); break;  // ADD HL,DE
    case 0x1A: load_a_from_pair(z, z80_get_de(z)); break;  // LD A,(DE)
    case 0x1B: z80_set_de(z, uint16_t(z80_get_de(z) - 1)); break;  // DEC DE
    case 0x1C: z->E = z80_inc_byte(z, z->E); break;  // INC E
    case 0x1D: z->E = z80_dec_byte(z, z->E); break;  // DEC E
    case 0x1E: z->E = z80_fetch_byte(z); break;  // LD E,n
    case 0x1F: z80_rra(z); break;  // RRA

    case 0x20: z80_jr_cond(z, !(f & Z80_FLAG_Z)); break;  // JR NZ,e
    case 0x21: z80_set_hl(z, z80_fetch_word(z)); break;  // LD HL,nn
    case 0x22: {  // LD (nn),HL
        uint16_t address = z80_fetch_word(z);
        z80_write_word(z, address, z80_get_hl(z));
        z->WZ = uint16_t(address + 1);
        break;
    }
    case 0x23: z80_set_hl(z, uint16_t(z80_get_hl(z) + 1)); break;  // INC HL
    case 0x24: z->H = z80_inc_byte(z, z->H); break;  // INC H
    case 0x25: z->H = z80_dec_byte(z, z->H); break;  // DEC H
    case 0x26: z->H = z80_fetch_byte(z); break;  // LD H,n
    case 0x27: z80_daa(z); break;  // DAA
    case 0x28: z80_jr_cond(z, f & Z80_FLAG_Z); break;  // JR Z,e
    case 0x29: z80_add_hl(z, z80_get_hl(z)); break;  // ADD HL,HL
    case 0x2A: {  // LD HL,(nn)
        uint16_t address = z80_fetch_word(z);
        z80_set_hl(z, z80_read_word(z, address));
        z->WZ = uint16_t(address + 1);
        break;
    }
    case 0x2B: z80_set_hl(z, uint16_t(z80_get_hl(z) - 1)); break;  // DEC HL
    case 0x2C: z->L = z80_inc_byte(z, z->L); break;  // INC L
    case 0x2D: z->L = z80_dec_byte(z, z->L); break;  // DEC L
    case 0x2E: z->L = z80_fetch_byte(z); break;  // LD L,n
    case 0x2F: z80_cpl(z); break;  // CPL

    case 0x30: z80_jr_cond(z, !(f & Z80_FLAG_C)); break;  // JR NC,e
    case 0x31: z->SP = z80_fetch_word(z); break;  // LD SP,nn
    case 0x32: {  // LD (nn),A
        uint16_t address = z80_fetch_word(z);
        z80_write_byte(z, address, z->A);
        z->WZ = uint16_t(z->A << 8 | ((address + 1) & 0xFF));
        break;
    }
    case 0x33: z->SP = uint16_t(z->SP + 1); break;  // INC SP
    case 0x34: increment_at_hl(z); break;  // INC (HL)
    case 0x35: decrement_at_hl(z); break;  // DEC (HL)
    case 0x36: z80_write_byte(z, z80_get_hl(z), z80_fetch_byte(z)); break;  // LD (HL),n
    case 0x37: z80_scf(z); break;  // SCF
    case 0x38: z80_jr_cond(z, f & Z80_FLAG_C); break;  // JR C,e
    case 0x39: z80_add_hl(z, z->SP); break;  // ADD HL,SP
    case 0x3A: {  // LD A,(nn)
        uint16_t address = z80_fetch_word(z);
        z->A = z80_read_byte(z, address);
        z->WZ = uint16_t(address + 1);
        break;
    }
    case 0x3B: z->SP = uint16_t(z->SP - 1); break;  // DEC SP
    case 0x3C: z->A = z80_inc_byte(z, z->A); break;  // INC A
    case 0x3D: z->A = z80_dec_byte(z, z->A); break;  // DEC A
    case 0x3E: z->A = z80_fetch_byte(z); break;  // LD A,n
    case 0x3F: z80_ccf(z); break;  // CCF

    case 0x40: break;  // LD B,B
    case 0x41: z->B = z->C; break;  // LD B,C
    case 0x42: z->B = z->D; break;  // LD B,D
    case 0x43: z->B = z->E; break;  // LD B,E
    case 0x44: z->B = z->H; break;  // LD B,H
    case 0x45: z->B = z->L; break;  // LD B,L
    case 0x46: z->B = z80_read_byte(z, z80_get_hl(z)); break;  // LD B,(HL)
    case 0x47: z->B = z->A; break;  // LD B,A
    case 0x48: z->C = z->B; break;  // LD C,B
    case 0x49: break;  // LD C,C
    case 0x4A: z->C = z->D; break;  // LD C,D
    case 0x4B: z->C = z->E; break;  // LD C,E
    case 0x4C: z->C = z->H; break;  // LD C,H
    case 0x4D: z->C = z->L; break;  // LD C,L
    case 0x4E: z->C = z80_read_byte(z, z80_get_hl(z)); break;  // LD C,(HL)
    case 0x4F: z->C = z->A; break;  // LD C,A
    case 0x50: z->D = z->B; break;  // LD D,B
    case 0x51: z->D = z->C; break;  // LD D,C
    case 0x52: break;  // LD D,D
    case 0x53: z->D = z->E; break;  // LD D,E
    case 0x54: z->D = z->H; break;  // LD D,H
    case 0x55: z->D = z->L; break;  // LD D,L
    case 0x56: z->D = z80_read_byte(z, z80_get_hl(z)); break;  // LD D,(HL)
    case 0x57: z->D = z->A; break;  // LD D,A
    case 0x58: z->E = z->B; break;  // LD E,B
    case 0x59: z->E = z->C; break;  // LD E,C
    case 0x5A: z->E = z->D; break;  // LD E,D
    case 0x5B: break;  // LD E,E
    case 0x5C: z->E = z->H; break;  // LD E,H
    case 0x5D: z->E = z->L; break;  // LD E,L
    case 0x5E: z->E = z80_read_byte(z, z80_get_hl(z)); break;  // LD E,(HL)
    case 0x5F: z->E = z->A; break;  // LD E,A
    case 0x60: z->H = z->B; break;  // LD H,B
    case 0x61: z->H = z->C; break;  // LD H,C
    case 0x62: z->H = z->D; break;  // LD H,D
    case 0x63: z->H = z->E; break;  // LD H,E
    case 0x64: break;  // LD H,H
    case 0x65: z->H = z->L; break;  // LD H,L
    case 0x66: z->H = z80_read_byte(z, z80_get_hl(z)); break;  // LD H,(HL)
    case 0x67: z->H = z->A; break;  // LD H,A
    case 0x68: z->L = z->B; break;  // LD L,B
    case 0x69: z->L = z->C; break;  // LD L,C
    case 0x6A: z->L = z->D; break;  // LD L,D
    case 0x6B: z->L = z->E; break;  // LD L,E
    case 0x6C: z->L = z->H; break;  // LD L,H
    case 0x6D: break;  // LD L,L
    case 0x6E: z->L = z80_read_byte(z, z80_get_hl(z)); break;  // LD L,(HL)
    case 0x6F: z->L = z->A; break;  // LD L,A
    case 0x70: z80_write_byte(z, z80_get_hl(z), z->B); break;  // LD (HL),B
    case 0x71: z80_write_byte(z, z80_get_hl(z), z->C); break;  // LD (HL),C
    case 0x72: z80_write_byte(z, z80_get_hl(z), z->D); break;  // LD (HL),D
    case 0x73: z80_write_byte(z, z80_get_hl(z), z->E); break;  // LD (HL),E
    case 0x74: z80_write_byte(z, z80_get_hl(z), z->H); break;  // LD (HL),H
    case 0x75: z80_write_byte(z, z80_get_hl(z), z->L); break;  // LD (HL),L
    case 0x76: z->halted = 1; break;  // HALT
    case 0x77: z80_write_byte(z, z80_get_hl(z), z->A); break;  // LD (HL),A
    case 0x78: z->A = z->B; break;  // LD A,B
    case 0x79: z->A = z->C; break;  // LD A,C
    case 0x7A: z->A = z->D; break;  // LD A,D
    case 0x7B: z->A = z->E; break;  // LD A,E
    case 0x7C: z->A = z->H; break;  // LD A,H
    case 0x7D: z->A = z->L; break;  // LD A,L
    case 0x7E: z->A = z80_read_byte(z, z80_get_hl(z)); break;  // LD A,(HL)
    case 0x7F: break;  // LD A,A
    case 0x80: z80_add_a(z, z->B); break;  // ADD A,B
    case 0x81: z80_add_a(z, z->C); break;  // ADD A,C
    case 0x82: z80_add_a(z, z->D); break;  // ADD A,D
    case 0x83: z80_add_a(z, z->E); break;  // ADD A,E
    case 0x84: z80_add_a(z, z->H); break;  // ADD A,H
    case 0x85: z80_add_a(z, z->L); break;  // ADD A,L
    case 0x86: z80_add_a(z, z80_read_byte(z, z80_get_hl(z))); break;  // ADD A,(HL)
    case 0x87: z80_add_a(z, z->A); break;  // ADD A,A
    case 0x88: z80_adc_a(z, z->B); break;  // ADC A,B
    case 0x89: z80_adc_a(z, z->C); break;  // ADC A,C
    case 0x8A: z80_adc_a(z, z->D); break;  // ADC A,D
    case 0x8B: z80_adc_a(z, z->E); break;  // ADC A,E
    case 0x8C: z80_adc_a(z, z->H); break;  // ADC A,H
    case 0x8D: z80_adc_a(z, z->L); break;  // ADC A,L
    case 0x8E: z80_adc_a(z, z80_read_byte(z, z80_get_hl(z))); break;  // ADC A,(HL)
    case 0x8F: z80_adc_a(z, z->A); break;  // ADC A,A
    case 0x90: z80_sub_a(z, z->B); break;  // SUB B
    case 0x91: z80_sub_a(z, z->C); break;  // SUB C
    case 0x92: z80_sub_a(z, z->D); break;  // SUB D
    case 0x93: z80_sub_a(z, z->E); break;  // SUB E
    case 0x94: z80_sub_a(z, z->H); break;  // SUB H
    case 0x95: z80_sub_a(z, z->L); break;  // SUB L
    case 0x96: z80_sub_a(z, z80_read_byte(z, z80_get_hl(z))); break;  // SUB (HL)
    case 0x97: z80_sub_a(z, z->A); break;  // SUB A
    case 0x98: z80_sbc_a(z, z->B); break;  // SBC A,B
    case 0x99: z80_sbc_a(z, z->C); break;  // SBC A,C
    case 0x9A: z80_sbc_a(z, z->D); break;  // SBC A,D
    case 0x9B: z80_sbc_a(z, z->E); break;  // SBC A,E
    case 0x9C: z80_sbc_a(z, z->H); break;  // SBC A,H
    case 0x9D: z80_sbc_a(z, z->L); break;  // SBC A,L
    case 0x9E: z80_sbc_a(z, z80_read_byte(z, z80_get_hl(z))); break;  // SBC A,(HL)
    case 0x9F: z80_sbc_a(z, z->A); break;  // SBC A,A
    case 0xA0: z80_and(z, z->B); break;  // AND B
    case 0xA1: z80_and(z, z->C); break;  // AND C
    case 0xA2: z80_and(z, z->D); break;  // AND D
    case 0xA3: z80_and(z, z->E); break;  // AND E
    case 0xA4: z80_and(z, z->H); break;  // AND H
    case 0xA5: z80_and(z, z->L); break;  // AND L
    case 0xA6: z80_and(z, z80_read_byte(z, z80_get_hl(z))); break;  // AND (HL)
    case 0xA7: z80_and(z, z->A); break;  // AND A
    case 0xA8: z80_xor(z, z->B); break;  // XOR B
    case 0xA9: z80_xor(z, z->C); break;  // XOR C
    case 0xAA: z80_xor(z, z->D); break;  // XOR D
    case 0xAB: z80_xor(z, z->E); break;  // XOR E
    case 0xAC: z80_xor(z, z->H); break;  // XOR H
    case 0xAD: z80_xor(z, z->L); break;  // XOR L
    case 0xAE: z80_xor(z, z80_read_byte(z, z80_get_hl(z))); break;  // XOR (HL)
    case 0xAF: z80_xor(z, z->A); break;  // XOR A
    case 0xB0: z80_or(z, z->B); break;  // OR B
    case 0xB1: z80_or(z, z->C); break;  // OR C
    case 0xB2: z80_or(z, z->D); break;  // OR D
    case 0xB3: z80_or(z, z->E); break;  // OR E
    case 0xB4: z80_or(z, z->H); break;  // OR H
    case 0xB5: z80_or(z, z->L); break;  // OR L
    case 0xB6: z80_or(z, z80_read_byte(z, z80_get_hl(z))); break;  // OR (HL)
    case 0xB7: z80_or(z, z->A); break;  // OR A
    case 0xB8: z80_cp(z, z->B); break;  // CP B
    case 0xB9: z80_cp(z, z->C); break;  // CP C
    case 0xBA: z80_cp(z, z->D); break;  // CP D
    case 0xBB: z80_cp(z, z->E); break;  // CP E
    case 0xBC: z80_cp(z, z->H); break;  // CP H
    case 0xBD: z80_cp(z, z->L); break;  // CP L
    case 0xBE: z80_cp(z, z80_read_byte(z, z80_get_hl(z))); break;  // CP (HL)
    case 0xBF: z80_cp(z, z->A); break;  // CP A

    case 0xC0: z80_ret_cond(z, !(f & Z80_FLAG_Z)); break;  // RET NZ
    case 0xC1: z80_set_bc(z, z80_pop_word(z)); break;  // POP BC
    case 0xC2: z80_jp_cond(z, !(f & Z80_FLAG_Z)); break;  // JP NZ,nn
    case 0xC3: z80_jp_cond(z, true); break;  // JP nn
    case 0xC4: z80_call_cond(z, !(f & Z80_FLAG_Z)); break;  // CALL NZ,nn
    case 0xC5: z80_push_word(z, z80_get_bc(z)); break;  // PUSH BC
    case 0xC6: z80_add_a(z, z80_fetch_byte(z)); break;  // ADD A,n
    case 0xC7: z80_call(z, 0x00); break;  // RST 00
    case 0xC8: z80_ret_cond(z, f & Z80_FLAG_Z); break;  // RET Z
    case 0xC9: z80_ret(z); break;  // RET
    case 0xCA: z80_jp_cond(z, f & Z80_FLAG_Z); break;  // JP Z,nn
    case 0xCB: z80_exec_cb(z, z80_fetch_byte(z)); break;  // CB prefix
    case 0xCC: z80_call_cond(z, f & Z80_FLAG_Z); break;  // CALL Z,nn
    case 0xCD: z80_call(z, z80_fetch_word(z)); break;  // CALL nn
    case 0xCE: z80_adc_a(z, z80_fetch_byte(z)); break;  // ADC A,n
    case 0xCF: z80_call(z, 0x08); break;  // RST 08

    case 0xD0: z80_ret_cond(z, !(f & Z80_FLAG_C)); break;  // RET NC
    case 0xD1: z80_set_de(z, z80_pop_word(z)); break;  // POP DE
    case 0xD2: z80_jp_cond(z, !(f & Z80_FLAG_C)); break;  // JP NC,nn
    case 0xD3: output_a_to_immediate_port(z); break;  // OUT (n),A
    case 0xD4: z80_call_cond(z, !(f & Z80_FLAG_C)); break;  // CALL NC,nn
    case 0xD5: z80_push_word(z, z80_get_de(z)); break;  // PUSH DE
    case 0xD6: z80_sub_a(z, z80_fetch_byte(z)); break;  // SUB n
    case 0xD7: z80_call(z, 0x10); break;  // RST 10
    case 0xD8: z80_ret_cond(z, f & Z80_FLAG_C); break;  // RET C
    case 0xD9: exchange_register_sets(z); break;  // EXX
    case 0xDA: z80_jp_cond(z, f & Z80_FLAG_C); break;  // JP C,nn
    case 0xDB: input_a_from_immediate_port(z); break;  // IN A,(n)
    case 0xDC: z80_call_cond(z, f & Z80_FLAG_C); break;  // CALL C,nn
    case 0xDD: z80_exec_index(z, z80_fetch_byte(z), z->IX); break;  // DD prefix
    case 0xDE: z80_sbc_a(z, z80_fetch_byte(z)); break;  // SBC A,n
    case 0xDF: z80_call(z, 0x18); break;  // RST 18

    case 0xE0: z80_ret_cond(z, !(f & Z80_FLAG_PV)); break;  // RET PO
    case 0xE1: z80_set_hl(z, z80_pop_word(z)); break;  // POP HL
    case 0xE2: z80_jp_cond(z, !(f & Z80_FLAG_PV)); break;  // JP PO,nn
    case 0xE3: exchange_top_of_stack_with_hl(z); break;  // EX (SP),HL
    case 0xE4: z80_call_cond(z, !(f & Z80_FLAG_PV)); break;  // CALL PO,nn
    case 0xE5: z80_push_word(z, z80_get_hl(z)); break;  // PUSH HL
    case 0xE6: z80_and(z, z80_fetch_byte(z)); break;  // AND n
    case 0xE7: z80_call(z, 0x20); break;  // RST 20
    case 0xE8: z80_ret_cond(z, f & Z80_FLAG_PV); break;  // RET PE
    case 0xE9: z->PC = z80_get_hl(z); break;  // JP (HL), WZ untouched
    case 0xEA: z80_jp_cond(z, f & Z80_FLAG_PV); break;  // JP PE,nn
    case 0xEB: {  // EX DE,HL
        uint16_t de = z80_get_de(z);
        z80_set_de(z, z80_get_hl(z));
        z80_set_hl(z, de);
        break;
    }
    case 0xEC: z80_call_cond(z, f & Z80_FLAG_PV); break;  // CALL PE,nn
    case 0xED: z80_exec_ed(z, z80_fetch_byte(z)); break;  // ED prefix
    case 0xEE: z80_xor(z, z80_fetch_byte(z)); break;  // XOR n
    case 0xEF: z80_call(z, 0x28); break;  // RST 28

    case 0xF0: z80_ret_cond(z, !(f & Z80_FLAG_S)); break;  // RET P
    case 0xF1: {  // POP AF
        uint16_t af = z80_pop_word(z);
        z->A = uint8_t(af >> 8);
        z80_set_f(z, uint8_t(af));
        break;
    }
    case 0xF2: z80_jp_cond(z, !(f & Z80_FLAG_S)); break;  // JP P,nn
    case 0xF3: z->iff1 = 0; z->iff2 = 0; break;  // DI
    case 0xF4: z80_call_cond(z, !(f & Z80_FLAG_S)); break;  // CALL P,nn
    case 0xF5: z80_push_word(z, uint16_t(z->A << 8 | z80_get_f(z))); break;  // PUSH AF
    case 0xF6: z80_or(z, z80_fetch_byte(z)); break;  // OR n
    case 0xF7: z80_call(z, 0x30); break;  // RST 30
    case 0xF8: z80_ret_cond(z, f & Z80_FLAG_S); break;  // RET M
    case 0xF9: z->SP = z80_get_hl(z); break;  // LD SP,HL
    case 0xFA: z80_jp_cond(z, f & Z80_FLAG_S); break;  // JP M,nn
    case 0xFB: z->ei_delay = 1; break;  // EI: takes effect after the next instruction
    case 0xFC: z80_call_cond(z, f & Z80_FLAG_S); break;  // CALL M,nn
    case 0xFD: z80_exec_index(z, z80_fetch_byte(z), z->IY); break;  // FD prefix
    case 0xFE: z80_cp(z, z80_fetch_byte(z)); break;  // CP n
    case 0xFF: z80_call(z, 0x38); break;  // RST 38
    }
}
