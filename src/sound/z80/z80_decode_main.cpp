// The unprefixed decoder: one switch over the opcode, its T-states from the
// main table. The prefixes CB, ED, DD and FD fetch their next byte and hand
// the rest of the instruction to their own decoders.
//
// Shape for speed: the decoder itself makes no calls except in tail
// position. Register-only instructions run inline; every instruction that
// touches memory or ports is a small out-of-line function that the switch
// jumps to. That keeps the register saves of the callback-calling paths out
// of the common entry, which every instruction pays for.
#include "sound/z80/z80_alu.h"

// Helpers that the switch tail-calls must stay functions of their own.
#define Z80_OUT_OF_LINE [[gnu::noinline]]

using z80_register = uint8_t z80_state::*;
using z80_operation = void (*)(z80_state*, uint8_t);
using z80_pair_getter = uint16_t (*)(const z80_state*);
using z80_pair_setter = void (*)(z80_state*, uint16_t);

// --- loads and stores ---

template <z80_register R>
Z80_OUT_OF_LINE static void load_from_hl(z80_state* z) {
    z->*R = z80_read_byte(z, z80_get_hl(z));
}

template <z80_register R>
Z80_OUT_OF_LINE static void store_at_hl(z80_state* z) {
    z80_write_byte(z, z80_get_hl(z), z->*R);
}

template <z80_register R>
Z80_OUT_OF_LINE static void load_immediate(z80_state* z, uint16_t pc) {
    z->*R = z80_fetch_byte_at(z, pc);
}

template <z80_pair_setter SET>
Z80_OUT_OF_LINE static void load_pair_immediate(z80_state* z, uint16_t pc) {
    SET(z, z80_fetch_word_at(z, pc));
}

static void set_sp(z80_state* z, uint16_t v) { z->SP = v; }

// LD (BC),A and LD (DE),A: WZ = A in the high byte, the address's low byte + 1 below.
template <z80_pair_getter GET>
Z80_OUT_OF_LINE static void store_a_at_pair(z80_state* z) {
    uint16_t address = GET(z);
    z80_write_byte(z, address, z->A);
    z->WZ = uint16_t(z->A << 8 | ((address + 1) & 0xFF));
}

template <z80_pair_getter GET>
Z80_OUT_OF_LINE static void load_a_from_pair(z80_state* z) {
    uint16_t address = GET(z);
    z->A = z80_read_byte(z, address);
    z->WZ = uint16_t(address + 1);
}

Z80_OUT_OF_LINE static void store_hl_at_immediate(z80_state* z, uint16_t pc) {
    uint16_t address = z80_fetch_word_at(z, pc);
    z80_write_word(z, address, z80_get_hl(z));
    z->WZ = uint16_t(address + 1);
}

Z80_OUT_OF_LINE static void load_hl_from_immediate(z80_state* z, uint16_t pc) {
    uint16_t address = z80_fetch_word_at(z, pc);
    z80_set_hl(z, z80_read_word(z, address));
    z->WZ = uint16_t(address + 1);
}

Z80_OUT_OF_LINE static void store_a_at_immediate(z80_state* z, uint16_t pc) {
    uint16_t address = z80_fetch_word_at(z, pc);
    z80_write_byte(z, address, z->A);
    z->WZ = uint16_t(z->A << 8 | ((address + 1) & 0xFF));
}

Z80_OUT_OF_LINE static void load_a_from_immediate(z80_state* z, uint16_t pc) {
    uint16_t address = z80_fetch_word_at(z, pc);
    z->A = z80_read_byte(z, address);
    z->WZ = uint16_t(address + 1);
}

Z80_OUT_OF_LINE static void store_immediate_at_hl(z80_state* z, uint16_t pc) {
    uint16_t hl = z80_get_hl(z);
    z80_write_byte(z, hl, z80_fetch_byte_at(z, pc));
}

// --- arithmetic through memory ---

template <z80_operation OP>
Z80_OUT_OF_LINE static void operate_with_hl(z80_state* z) {
    OP(z, z80_read_byte(z, z80_get_hl(z)));
}

template <z80_operation OP>
Z80_OUT_OF_LINE static void operate_with_immediate(z80_state* z, uint16_t pc) {
    OP(z, z80_fetch_byte_at(z, pc));
}

Z80_OUT_OF_LINE static void increment_at_hl(z80_state* z) {
    uint16_t hl = z80_get_hl(z);
    z80_write_byte(z, hl, z80_inc_byte(z, z80_read_byte(z, hl)));
}

Z80_OUT_OF_LINE static void decrement_at_hl(z80_state* z) {
    uint16_t hl = z80_get_hl(z);
    z80_write_byte(z, hl, z80_dec_byte(z, z80_read_byte(z, hl)));
}

// --- register exchanges ---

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

Z80_OUT_OF_LINE static void exchange_top_of_stack_with_hl(z80_state* z) {
    uint16_t top = z80_read_word(z, z->SP);
    z80_write_word(z, z->SP, z80_get_hl(z));
    z80_set_hl(z, top);
    z->WZ = top;
}

// --- stack ---

template <z80_pair_getter GET>
Z80_OUT_OF_LINE static void push_pair(z80_state* z) {
    z80_push_word(z, GET(z));
}

template <z80_pair_setter SET>
Z80_OUT_OF_LINE static void pop_pair(z80_state* z) {
    SET(z, z80_pop_word(z));
}

static uint16_t get_af(const z80_state* z) { return uint16_t(z->A << 8 | z80_get_f(z)); }
static void set_af(z80_state* z, uint16_t v) {
    z->A = uint8_t(v >> 8);
    z80_set_f(z, uint8_t(v));
}

// --- control transfer ---

template <uint8_t FLAG, bool SET>
Z80_OUT_OF_LINE static void jump_relative_if(z80_state* z, uint16_t pc) {
    // The flags are not touched by the fetch: the condition can be read first.
    z80_jr_cond(z, pc, z80_condition<FLAG, SET>(z));
}
template <uint8_t FLAG, bool SET>
Z80_OUT_OF_LINE static void jump_if(z80_state* z, uint16_t pc) { z80_jp_cond<FLAG, SET>(z, pc); }
template <uint8_t FLAG, bool SET>
Z80_OUT_OF_LINE static void call_if(z80_state* z, uint16_t pc) { z80_call_cond<FLAG, SET>(z, pc); }
template <uint8_t FLAG, bool SET>
Z80_OUT_OF_LINE static void return_if(z80_state* z) { z80_ret_cond<FLAG, SET>(z); }
Z80_OUT_OF_LINE static void jump_immediate(z80_state* z, uint16_t pc) { z->PC = z->WZ = z80_fetch_word_at(z, pc); }
Z80_OUT_OF_LINE static void return_from_call(z80_state* z) { z80_ret(z); }
Z80_OUT_OF_LINE static void call_immediate(z80_state* z, uint16_t pc) { z80_call(z, z80_fetch_word_at(z, pc)); }

Z80_OUT_OF_LINE static void decrement_b_and_jump_if_not_zero(z80_state* z, uint16_t pc) {
    z->B = uint8_t(z->B - 1);
    z80_jr_cond(z, pc, z->B != 0);
}

// JR e is always taken and leaves WZ alone.
Z80_OUT_OF_LINE static void jump_relative(z80_state* z, uint16_t pc) {
    int8_t d = int8_t(z80_fetch_byte_at(z, pc));
    z->PC = uint16_t(pc + 1 + d);
}

template <uint16_t VECTOR>
Z80_OUT_OF_LINE static void restart(z80_state* z) {
    z80_call(z, VECTOR);
}

// --- ports ---

Z80_OUT_OF_LINE static void output_a_to_immediate_port(z80_state* z, uint16_t pc) {
    uint8_t port = z80_fetch_byte_at(z, pc);
    z->port_out(z, port, z->A);
    z->WZ = uint16_t(z->A << 8 | ((port + 1) & 0xFF));
}

Z80_OUT_OF_LINE static void input_a_from_immediate_port(z80_state* z, uint16_t pc) {
    uint8_t port = z80_fetch_byte_at(z, pc);
    z->WZ = uint16_t((z->A << 8 | port) + 1);
    z->A = z->port_in(z, port);
}

// --- prefixes ---

Z80_OUT_OF_LINE static void run_cb_prefix(z80_state* z, uint16_t pc) { z80_exec_cb(z, z80_fetch_byte_at(z, pc)); }
Z80_OUT_OF_LINE static void run_ed_prefix(z80_state* z, uint16_t pc) { z80_exec_ed(z, z80_fetch_byte_at(z, pc)); }
Z80_OUT_OF_LINE static void run_ix_prefix(z80_state* z, uint16_t pc) { z80_exec_index(z, z80_fetch_byte_at(z, pc), z->IX); }
Z80_OUT_OF_LINE static void run_iy_prefix(z80_state* z, uint16_t pc) { z80_exec_index(z, z80_fetch_byte_at(z, pc), z->IY); }

// --- the decoder ---

// pc is the address after the opcode, which z->PC also holds.
void z80_exec_main_at(z80_state* z, uint8_t opcode, uint16_t pc) {
    z->t_states += z80_main_t_states[opcode];
    z80_increment_r(z);
    switch (opcode) {
    case 0x00: return;  // NOP
    case 0x01: return load_pair_immediate<z80_set_bc>(z, pc);  // LD BC,nn
    case 0x02: return store_a_at_pair<z80_get_bc>(z);  // LD (BC),A
    case 0x03: z80_set_bc(z, uint16_t(z80_get_bc(z) + 1)); return;  // INC BC
    case 0x04: z->B = z80_inc_byte(z, z->B); return;  // INC B
    case 0x05: z->B = z80_dec_byte(z, z->B); return;  // DEC B
    case 0x06: return load_immediate<&z80_state::B>(z, pc);  // LD B,n
    case 0x07: z80_rlca(z); return;  // RLCA
    case 0x08: exchange_af(z); return;  // EX AF,AF'
    case 0x09: z80_add_hl(z, z80_get_bc(z)); return;  // ADD HL,BC
    case 0x0A: return load_a_from_pair<z80_get_bc>(z);  // LD A,(BC)
    case 0x0B: z80_set_bc(z, uint16_t(z80_get_bc(z) - 1)); return;  // DEC BC
    case 0x0C: z->C = z80_inc_byte(z, z->C); return;  // INC C
    case 0x0D: z->C = z80_dec_byte(z, z->C); return;  // DEC C
    case 0x0E: return load_immediate<&z80_state::C>(z, pc);  // LD C,n
    case 0x0F: z80_rrca(z); return;  // RRCA

    case 0x10: return decrement_b_and_jump_if_not_zero(z, pc);  // DJNZ e
    case 0x11: return load_pair_immediate<z80_set_de>(z, pc);  // LD DE,nn
    case 0x12: return store_a_at_pair<z80_get_de>(z);  // LD (DE),A
    case 0x13: z80_set_de(z, uint16_t(z80_get_de(z) + 1)); return;  // INC DE
    case 0x14: z->D = z80_inc_byte(z, z->D); return;  // INC D
    case 0x15: z->D = z80_dec_byte(z, z->D); return;  // DEC D
    case 0x16: return load_immediate<&z80_state::D>(z, pc);  // LD D,n
    case 0x17: z80_rla(z); return;  // RLA
    case 0x18: return jump_relative(z, pc);  // JR e
    case 0x19: z80_add_hl(z, z80_get_de(z)); return;  // ADD HL,DE
    case 0x1A: return load_a_from_pair<z80_get_de>(z);  // LD A,(DE)
    case 0x1B: z80_set_de(z, uint16_t(z80_get_de(z) - 1)); return;  // DEC DE
    case 0x1C: z->E = z80_inc_byte(z, z->E); return;  // INC E
    case 0x1D: z->E = z80_dec_byte(z, z->E); return;  // DEC E
    case 0x1E: return load_immediate<&z80_state::E>(z, pc);  // LD E,n
    case 0x1F: z80_rra(z); return;  // RRA

    case 0x20: return jump_relative_if<Z80_FLAG_Z, false>(z, pc);  // JR NZ,e
    case 0x21: return load_pair_immediate<z80_set_hl>(z, pc);  // LD HL,nn
    case 0x22: return store_hl_at_immediate(z, pc);  // LD (nn),HL
    case 0x23: z80_set_hl(z, uint16_t(z80_get_hl(z) + 1)); return;  // INC HL
    case 0x24: z->H = z80_inc_byte(z, z->H); return;  // INC H
    case 0x25: z->H = z80_dec_byte(z, z->H); return;  // DEC H
    case 0x26: return load_immediate<&z80_state::H>(z, pc);  // LD H,n
    case 0x27: z80_daa(z); return;  // DAA
    case 0x28: return jump_relative_if<Z80_FLAG_Z, true>(z, pc);  // JR Z,e
    case 0x29: z80_add_hl(z, z80_get_hl(z)); return;  // ADD HL,HL
    case 0x2A: return load_hl_from_immediate(z, pc);  // LD HL,(nn)
    case 0x2B: z80_set_hl(z, uint16_t(z80_get_hl(z) - 1)); return;  // DEC HL
    case 0x2C: z->L = z80_inc_byte(z, z->L); return;  // INC L
    case 0x2D: z->L = z80_dec_byte(z, z->L); return;  // DEC L
    case 0x2E: return load_immediate<&z80_state::L>(z, pc);  // LD L,n
    case 0x2F: z80_cpl(z); return;  // CPL

    case 0x30: return jump_relative_if<Z80_FLAG_C, false>(z, pc);  // JR NC,e
    case 0x31: return load_pair_immediate<set_sp>(z, pc);  // LD SP,nn
    case 0x32: return store_a_at_immediate(z, pc);  // LD (nn),A
    case 0x33: z->SP = uint16_t(z->SP + 1); return;  // INC SP
    case 0x34: return increment_at_hl(z);  // INC (HL)
    case 0x35: return decrement_at_hl(z);  // DEC (HL)
    case 0x36: return store_immediate_at_hl(z, pc);  // LD (HL),n
    case 0x37: z80_scf(z); return;  // SCF
    case 0x38: return jump_relative_if<Z80_FLAG_C, true>(z, pc);  // JR C,e
    case 0x39: z80_add_hl(z, z->SP); return;  // ADD HL,SP
    case 0x3A: return load_a_from_immediate(z, pc);  // LD A,(nn)
    case 0x3B: z->SP = uint16_t(z->SP - 1); return;  // DEC SP
    case 0x3C: z->A = z80_inc_byte(z, z->A); return;  // INC A
    case 0x3D: z->A = z80_dec_byte(z, z->A); return;  // DEC A
    case 0x3E: return load_immediate<&z80_state::A>(z, pc);  // LD A,n
    case 0x3F: z80_ccf(z); return;  // CCF

    case 0x40: return;  // LD B,B
    case 0x41: z->B = z->C; return;  // LD B,C
    case 0x42: z->B = z->D; return;  // LD B,D
    case 0x43: z->B = z->E; return;  // LD B,E
    case 0x44: z->B = z->H; return;  // LD B,H
    case 0x45: z->B = z->L; return;  // LD B,L
    case 0x46: return load_from_hl<&z80_state::B>(z);  // LD B,(HL)
    case 0x47: z->B = z->A; return;  // LD B,A
    case 0x48: z->C = z->B; return;  // LD C,B
    case 0x49: return;  // LD C,C
    case 0x4A: z->C = z->D; return;  // LD C,D
    case 0x4B: z->C = z->E; return;  // LD C,E
    case 0x4C: z->C = z->H; return;  // LD C,H
    case 0x4D: z->C = z->L; return;  // LD C,L
    case 0x4E: return load_from_hl<&z80_state::C>(z);  // LD C,(HL)
    case 0x4F: z->C = z->A; return;  // LD C,A
    case 0x50: z->D = z->B; return;  // LD D,B
    case 0x51: z->D = z->C; return;  // LD D,C
    case 0x52: return;  // LD D,D
    case 0x53: z->D = z->E; return;  // LD D,E
    case 0x54: z->D = z->H; return;  // LD D,H
    case 0x55: z->D = z->L; return;  // LD D,L
    case 0x56: return load_from_hl<&z80_state::D>(z);  // LD D,(HL)
    case 0x57: z->D = z->A; return;  // LD D,A
    case 0x58: z->E = z->B; return;  // LD E,B
    case 0x59: z->E = z->C; return;  // LD E,C
    case 0x5A: z->E = z->D; return;  // LD E,D
    case 0x5B: return;  // LD E,E
    case 0x5C: z->E = z->H; return;  // LD E,H
    case 0x5D: z->E = z->L; return;  // LD E,L
    case 0x5E: return load_from_hl<&z80_state::E>(z);  // LD E,(HL)
    case 0x5F: z->E = z->A; return;  // LD E,A
    case 0x60: z->H = z->B; return;  // LD H,B
    case 0x61: z->H = z->C; return;  // LD H,C
    case 0x62: z->H = z->D; return;  // LD H,D
    case 0x63: z->H = z->E; return;  // LD H,E
    case 0x64: return;  // LD H,H
    case 0x65: z->H = z->L; return;  // LD H,L
    case 0x66: return load_from_hl<&z80_state::H>(z);  // LD H,(HL)
    case 0x67: z->H = z->A; return;  // LD H,A
    case 0x68: z->L = z->B; return;  // LD L,B
    case 0x69: z->L = z->C; return;  // LD L,C
    case 0x6A: z->L = z->D; return;  // LD L,D
    case 0x6B: z->L = z->E; return;  // LD L,E
    case 0x6C: z->L = z->H; return;  // LD L,H
    case 0x6D: return;  // LD L,L
    case 0x6E: return load_from_hl<&z80_state::L>(z);  // LD L,(HL)
    case 0x6F: z->L = z->A; return;  // LD L,A
    case 0x70: return store_at_hl<&z80_state::B>(z);  // LD (HL),B
    case 0x71: return store_at_hl<&z80_state::C>(z);  // LD (HL),C
    case 0x72: return store_at_hl<&z80_state::D>(z);  // LD (HL),D
    case 0x73: return store_at_hl<&z80_state::E>(z);  // LD (HL),E
    case 0x74: return store_at_hl<&z80_state::H>(z);  // LD (HL),H
    case 0x75: return store_at_hl<&z80_state::L>(z);  // LD (HL),L
    case 0x76: z->control |= Z80_HALTED; return;  // HALT
    case 0x77: return store_at_hl<&z80_state::A>(z);  // LD (HL),A
    case 0x78: z->A = z->B; return;  // LD A,B
    case 0x79: z->A = z->C; return;  // LD A,C
    case 0x7A: z->A = z->D; return;  // LD A,D
    case 0x7B: z->A = z->E; return;  // LD A,E
    case 0x7C: z->A = z->H; return;  // LD A,H
    case 0x7D: z->A = z->L; return;  // LD A,L
    case 0x7E: return load_from_hl<&z80_state::A>(z);  // LD A,(HL)
    case 0x7F: return;  // LD A,A
    case 0x80: z80_add_a(z, z->B); return;  // ADD A,B
    case 0x81: z80_add_a(z, z->C); return;  // ADD A,C
    case 0x82: z80_add_a(z, z->D); return;  // ADD A,D
    case 0x83: z80_add_a(z, z->E); return;  // ADD A,E
    case 0x84: z80_add_a(z, z->H); return;  // ADD A,H
    case 0x85: z80_add_a(z, z->L); return;  // ADD A,L
    case 0x86: return operate_with_hl<z80_add_a>(z);  // ADD A,(HL)
    case 0x87: z80_add_a(z, z->A); return;  // ADD A,A
    case 0x88: z80_adc_a(z, z->B); return;  // ADC A,B
    case 0x89: z80_adc_a(z, z->C); return;  // ADC A,C
    case 0x8A: z80_adc_a(z, z->D); return;  // ADC A,D
    case 0x8B: z80_adc_a(z, z->E); return;  // ADC A,E
    case 0x8C: z80_adc_a(z, z->H); return;  // ADC A,H
    case 0x8D: z80_adc_a(z, z->L); return;  // ADC A,L
    case 0x8E: return operate_with_hl<z80_adc_a>(z);  // ADC A,(HL)
    case 0x8F: z80_adc_a(z, z->A); return;  // ADC A,A
    case 0x90: z80_sub_a(z, z->B); return;  // SUB B
    case 0x91: z80_sub_a(z, z->C); return;  // SUB C
    case 0x92: z80_sub_a(z, z->D); return;  // SUB D
    case 0x93: z80_sub_a(z, z->E); return;  // SUB E
    case 0x94: z80_sub_a(z, z->H); return;  // SUB H
    case 0x95: z80_sub_a(z, z->L); return;  // SUB L
    case 0x96: return operate_with_hl<z80_sub_a>(z);  // SUB (HL)
    case 0x97: z80_sub_a(z, z->A); return;  // SUB A
    case 0x98: z80_sbc_a(z, z->B); return;  // SBC A,B
    case 0x99: z80_sbc_a(z, z->C); return;  // SBC A,C
    case 0x9A: z80_sbc_a(z, z->D); return;  // SBC A,D
    case 0x9B: z80_sbc_a(z, z->E); return;  // SBC A,E
    case 0x9C: z80_sbc_a(z, z->H); return;  // SBC A,H
    case 0x9D: z80_sbc_a(z, z->L); return;  // SBC A,L
    case 0x9E: return operate_with_hl<z80_sbc_a>(z);  // SBC A,(HL)
    case 0x9F: z80_sbc_a(z, z->A); return;  // SBC A,A
    case 0xA0: z80_and(z, z->B); return;  // AND B
    case 0xA1: z80_and(z, z->C); return;  // AND C
    case 0xA2: z80_and(z, z->D); return;  // AND D
    case 0xA3: z80_and(z, z->E); return;  // AND E
    case 0xA4: z80_and(z, z->H); return;  // AND H
    case 0xA5: z80_and(z, z->L); return;  // AND L
    case 0xA6: return operate_with_hl<z80_and>(z);  // AND (HL)
    case 0xA7: z80_and(z, z->A); return;  // AND A
    case 0xA8: z80_xor(z, z->B); return;  // XOR B
    case 0xA9: z80_xor(z, z->C); return;  // XOR C
    case 0xAA: z80_xor(z, z->D); return;  // XOR D
    case 0xAB: z80_xor(z, z->E); return;  // XOR E
    case 0xAC: z80_xor(z, z->H); return;  // XOR H
    case 0xAD: z80_xor(z, z->L); return;  // XOR L
    case 0xAE: return operate_with_hl<z80_xor>(z);  // XOR (HL)
    case 0xAF: z80_xor(z, z->A); return;  // XOR A
    case 0xB0: z80_or(z, z->B); return;  // OR B
    case 0xB1: z80_or(z, z->C); return;  // OR C
    case 0xB2: z80_or(z, z->D); return;  // OR D
    case 0xB3: z80_or(z, z->E); return;  // OR E
    case 0xB4: z80_or(z, z->H); return;  // OR H
    case 0xB5: z80_or(z, z->L); return;  // OR L
    case 0xB6: return operate_with_hl<z80_or>(z);  // OR (HL)
    case 0xB7: z80_or(z, z->A); return;  // OR A
    case 0xB8: z80_cp(z, z->B); return;  // CP B
    case 0xB9: z80_cp(z, z->C); return;  // CP C
    case 0xBA: z80_cp(z, z->D); return;  // CP D
    case 0xBB: z80_cp(z, z->E); return;  // CP E
    case 0xBC: z80_cp(z, z->H); return;  // CP H
    case 0xBD: z80_cp(z, z->L); return;  // CP L
    case 0xBE: return operate_with_hl<z80_cp>(z);  // CP (HL)
    case 0xBF: z80_cp(z, z->A); return;  // CP A

    case 0xC0: return return_if<Z80_FLAG_Z, false>(z);  // RET NZ
    case 0xC1: return pop_pair<z80_set_bc>(z);  // POP BC
    case 0xC2: return jump_if<Z80_FLAG_Z, false>(z, pc);  // JP NZ,nn
    case 0xC3: return jump_immediate(z, pc);  // JP nn
    case 0xC4: return call_if<Z80_FLAG_Z, false>(z, pc);  // CALL NZ,nn
    case 0xC5: return push_pair<z80_get_bc>(z);  // PUSH BC
    case 0xC6: return operate_with_immediate<z80_add_a>(z, pc);  // ADD A,n
    case 0xC7: return restart<0x00>(z);  // RST 00
    case 0xC8: return return_if<Z80_FLAG_Z, true>(z);  // RET Z
    case 0xC9: return return_from_call(z);  // RET
    case 0xCA: return jump_if<Z80_FLAG_Z, true>(z, pc);  // JP Z,nn
    case 0xCB: return run_cb_prefix(z, pc);  // CB prefix
    case 0xCC: return call_if<Z80_FLAG_Z, true>(z, pc);  // CALL Z,nn
    case 0xCD: return call_immediate(z, pc);  // CALL nn
    case 0xCE: return operate_with_immediate<z80_adc_a>(z, pc);  // ADC A,n
    case 0xCF: return restart<0x08>(z);  // RST 08

    case 0xD0: return return_if<Z80_FLAG_C, false>(z);  // RET NC
    case 0xD1: return pop_pair<z80_set_de>(z);  // POP DE
    case 0xD2: return jump_if<Z80_FLAG_C, false>(z, pc);  // JP NC,nn
    case 0xD3: return output_a_to_immediate_port(z, pc);  // OUT (n),A
    case 0xD4: return call_if<Z80_FLAG_C, false>(z, pc);  // CALL NC,nn
    case 0xD5: return push_pair<z80_get_de>(z);  // PUSH DE
    case 0xD6: return operate_with_immediate<z80_sub_a>(z, pc);  // SUB n
    case 0xD7: return restart<0x10>(z);  // RST 10
    case 0xD8: return return_if<Z80_FLAG_C, true>(z);  // RET C
    case 0xD9: exchange_register_sets(z); return;  // EXX
    case 0xDA: return jump_if<Z80_FLAG_C, true>(z, pc);  // JP C,nn
    case 0xDB: return input_a_from_immediate_port(z, pc);  // IN A,(n)
    case 0xDC: return call_if<Z80_FLAG_C, true>(z, pc);  // CALL C,nn
    case 0xDD: return run_ix_prefix(z, pc);  // DD prefix
    case 0xDE: return operate_with_immediate<z80_sbc_a>(z, pc);  // SBC A,n
    case 0xDF: return restart<0x18>(z);  // RST 18

    case 0xE0: return return_if<Z80_FLAG_PV, false>(z);  // RET PO
    case 0xE1: return pop_pair<z80_set_hl>(z);  // POP HL
    case 0xE2: return jump_if<Z80_FLAG_PV, false>(z, pc);  // JP PO,nn
    case 0xE3: return exchange_top_of_stack_with_hl(z);  // EX (SP),HL
    case 0xE4: return call_if<Z80_FLAG_PV, false>(z, pc);  // CALL PO,nn
    case 0xE5: return push_pair<z80_get_hl>(z);  // PUSH HL
    case 0xE6: return operate_with_immediate<z80_and>(z, pc);  // AND n
    case 0xE7: return restart<0x20>(z);  // RST 20
    case 0xE8: return return_if<Z80_FLAG_PV, true>(z);  // RET PE
    case 0xE9: z->PC = z80_get_hl(z); return;  // JP (HL), WZ untouched
    case 0xEA: return jump_if<Z80_FLAG_PV, true>(z, pc);  // JP PE,nn
    case 0xEB: {  // EX DE,HL
        uint16_t de = z80_get_de(z);
        z80_set_de(z, z80_get_hl(z));
        z80_set_hl(z, de);
        return;
    }
    case 0xEC: return call_if<Z80_FLAG_PV, true>(z, pc);  // CALL PE,nn
    case 0xED: return run_ed_prefix(z, pc);  // ED prefix
    case 0xEE: return operate_with_immediate<z80_xor>(z, pc);  // XOR n
    case 0xEF: return restart<0x28>(z);  // RST 28

    case 0xF0: return return_if<Z80_FLAG_S, false>(z);  // RET P
    case 0xF1: return pop_pair<set_af>(z);  // POP AF
    case 0xF2: return jump_if<Z80_FLAG_S, false>(z, pc);  // JP P,nn
    case 0xF3: z->control &= uint8_t(~(Z80_IFF1 | Z80_IFF2)); return;  // DI
    case 0xF4: return call_if<Z80_FLAG_S, false>(z, pc);  // CALL P,nn
    case 0xF5: return push_pair<get_af>(z);  // PUSH AF
    case 0xF6: return operate_with_immediate<z80_or>(z, pc);  // OR n
    case 0xF7: return restart<0x30>(z);  // RST 30
    case 0xF8: return return_if<Z80_FLAG_S, true>(z);  // RET M
    case 0xF9: z->SP = z80_get_hl(z); return;  // LD SP,HL
    case 0xFA: return jump_if<Z80_FLAG_S, true>(z, pc);  // JP M,nn
    case 0xFB: z->ei_delay = 1; return;  // EI: takes effect after the next instruction
    case 0xFC: return call_if<Z80_FLAG_S, true>(z, pc);  // CALL M,nn
    case 0xFD: return run_iy_prefix(z, pc);  // FD prefix
    case 0xFE: return operate_with_immediate<z80_cp>(z, pc);  // CP n
    case 0xFF: return restart<0x38>(z);  // RST 38
    }
}

void z80_exec_main(z80_state* z, uint8_t opcode) { z80_exec_main_at(z, opcode, z->PC); }
