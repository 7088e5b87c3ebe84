// Results and flags of the Z80's arithmetic, logic, rotate, block and control
// instructions, as inline functions over the packed flag byte. They are
// branch-light: each flag is shifted from the bit of the result or of the
// carry chain where it appears into its place in flag_byte.
#pragma once

#include <cstdint>

#include "sound/z80/z80_internal.h"

// --- 8-bit arithmetic ---

// a + b + carry with every flag: S Z Y X of the result, H = carry out of
// bit 3, P/V = signed overflow, N = 0, C = carry out of bit 7.
inline uint8_t z80_add_byte(z80_state* z, uint8_t a, uint8_t b, unsigned carry) {
    unsigned sum = unsigned(a) + b + carry;
    uint8_t r = uint8_t(sum);
    z->flag_byte = uint8_t(z80_flags_szyx[r] | (((a ^ b ^ r) >> 1) & Z80_FLAG_H) |
                           (((a ^ r) & (b ^ r) & 0x80) >> 2) | ((sum >> 1) & Z80_FLAG_C));
    return r;
}

// a - b - borrow: S Z Y X of the result, H = borrow from bit 4, P/V =
// signed overflow, N = 1, C = borrow. The same flags as a + ~b + (1 -
// borrow) with H and C inverted, computed directly: a borrow out of bit 7
// leaves bit 8 of the wrapped difference set.
inline uint8_t z80_sub_byte(z80_state* z, uint8_t a, uint8_t b, unsigned borrow) {
    unsigned diff = unsigned(a) - b - borrow;
    uint8_t r = uint8_t(diff);
    z->flag_byte = uint8_t(z80_flags_szyx[r] | (((a ^ b ^ r) >> 1) & Z80_FLAG_H) |
                           (((a ^ b) & (a ^ r) & 0x80) >> 2) | Z80_FLAG_N | ((diff >> 1) & Z80_FLAG_C));
    return r;
}

inline unsigned z80_carry(const z80_state* z) { return z->flag_byte >> 7; }

inline void z80_add_a(z80_state* z, uint8_t v) { z->A = z80_add_byte(z, z->A, v, 0); }
inline void z80_adc_a(z80_state* z, uint8_t v) { z->A = z80_add_byte(z, z->A, v, z80_carry(z)); }
inline void z80_sub_a(z80_state* z, uint8_t v) { z->A = z80_sub_byte(z, z->A, v, 0); }
inline void z80_sbc_a(z80_state* z, uint8_t v) { z->A = z80_sub_byte(z, z->A, v, z80_carry(z)); }

// CP: a subtraction that keeps A, whose Y and X come from the operand.
inline void z80_cp(z80_state* z, uint8_t v) {
    z80_sub_byte(z, z->A, v, 0);
    z->flag_byte = uint8_t((z->flag_byte & ~Z80_FLAGS_YX) | z80_flags_yx(v));
}

inline void z80_and(z80_state* z, uint8_t v) {
    z->A &= v;
    z->flag_byte = uint8_t(z80_flags_szyxp[z->A] | Z80_FLAG_H);
}
inline void z80_or(z80_state* z, uint8_t v) {
    z->A |= v;
    z->flag_byte = z80_flags_szyxp[z->A];
}
inline void z80_xor(z80_state* z, uint8_t v) {
    z->A ^= v;
    z->flag_byte = z80_flags_szyxp[z->A];
}

// INC and DEC: as ADD or SUB of 1, with C kept.
inline uint8_t z80_inc_byte(z80_state* z, uint8_t v) {
    uint8_t r = uint8_t(v + 1);
    z->flag_byte = uint8_t((z->flag_byte & Z80_FLAG_C) | z80_flags_szyx[r] |
                           ((r & 0x0F) == 0 ? Z80_FLAG_H : 0) | (r == 0x80 ? Z80_FLAG_PV : 0));
    return r;
}
inline uint8_t z80_dec_byte(z80_state* z, uint8_t v) {
    uint8_t r = uint8_t(v - 1);
    z->flag_byte = uint8_t((z->flag_byte & Z80_FLAG_C) | z80_flags_szyx[r] | Z80_FLAG_N |
                           ((v & 0x0F) == 0 ? Z80_FLAG_H : 0) | (v == 0x80 ? Z80_FLAG_PV : 0));
    return r;
}

inline void z80_neg(z80_state* z) { z->A = z80_sub_byte(z, 0, z->A, 0); }

// Decimal adjust after an addition (N = 0) or a subtraction (N = 1).
inline void z80_daa(z80_state* z) {
    uint8_t a = z->A;
    uint8_t flags = z->flag_byte;
    uint8_t low = a & 0x0F;
    uint8_t correction = 0;
    uint8_t carry = flags & Z80_FLAG_C;
    if ((flags & Z80_FLAG_H) || low > 9) correction |= 0x06;
    if (carry || a > 0x99) {
        correction |= 0x60;
        carry = Z80_FLAG_C;
    }
    uint8_t half;
    if (flags & Z80_FLAG_N) {
        z->A = uint8_t(a - correction);
        half = ((flags & Z80_FLAG_H) && low < 6) ? Z80_FLAG_H : 0;
    } else {
        z->A = uint8_t(a + correction);
        half = low > 9 ? Z80_FLAG_H : 0;
    }
    z->flag_byte = uint8_t(z80_flags_szyxp[z->A] | half | (flags & Z80_FLAG_N) | carry);
}

inline void z80_cpl(z80_state* z) {
    z->A = uint8_t(~z->A);
    z->flag_byte = uint8_t((z->flag_byte & (Z80_FLAG_S | Z80_FLAG_Z | Z80_FLAG_PV | Z80_FLAG_C)) |
                           Z80_FLAG_H | Z80_FLAG_N | z80_flags_yx(z->A));
}
inline void z80_scf(z80_state* z) {
    z->flag_byte = uint8_t((z->flag_byte & (Z80_FLAG_S | Z80_FLAG_Z | Z80_FLAG_PV)) | Z80_FLAG_C |
                           z80_flags_yx(z->A));
}
inline void z80_ccf(z80_state* z) {
    uint8_t flags = z->flag_byte;
    z->flag_byte = uint8_t((flags & (Z80_FLAG_S | Z80_FLAG_Z | Z80_FLAG_PV)) |
                           ((flags & Z80_FLAG_C) >> 4) |  // old C becomes H
                           ((flags & Z80_FLAG_C) ^ Z80_FLAG_C) | z80_flags_yx(z->A));
}

// --- 16-bit arithmetic; WZ becomes the first operand + 1 ---

// ADD HL,rr and ADD IX,rr: H from bit 11, C from bit 15, Y X of the high
// byte; S, Z and P/V kept.
inline uint16_t z80_add_word(z80_state* z, uint16_t a, uint16_t b) {
    unsigned sum = unsigned(a) + b;
    z->WZ = uint16_t(a + 1);
    z->flag_byte = uint8_t((z->flag_byte & (Z80_FLAG_S | Z80_FLAG_Z | Z80_FLAG_PV)) |
                           (((a ^ b ^ sum) >> 9) & Z80_FLAG_H) | ((sum >> 9) & Z80_FLAG_C) |
                           z80_flags_yx(uint8_t(sum >> 8)));
    return uint16_t(sum);
}
inline void z80_add_hl(z80_state* z, uint16_t v) { z80_set_hl(z, z80_add_word(z, z80_get_hl(z), v)); }
inline void z80_add_index(z80_state* z, uint16_t& index, uint16_t v) { index = z80_add_word(z, index, v); }

inline void z80_adc_hl(z80_state* z, uint16_t v) {
    uint16_t hl = z80_get_hl(z);
    unsigned sum = unsigned(hl) + v + z80_carry(z);
    uint16_t r = uint16_t(sum);
    z->WZ = uint16_t(hl + 1);
    z->flag_byte = uint8_t(((r >> 15) & Z80_FLAG_S) | (r == 0 ? Z80_FLAG_Z : 0) |
                           z80_flags_yx(uint8_t(r >> 8)) | (((hl ^ v ^ sum) >> 9) & Z80_FLAG_H) |
                           (((hl ^ r) & (v ^ r) & 0x8000) >> 10) | ((sum >> 9) & Z80_FLAG_C));
    z80_set_hl(z, r);
}
inline void z80_sbc_hl(z80_state* z, uint16_t v) {
    uint16_t hl = z80_get_hl(z);
    unsigned diff = unsigned(hl) - v - z80_carry(z);
    uint16_t r = uint16_t(diff);
    z->WZ = uint16_t(hl + 1);
    z->flag_byte = uint8_t(((r >> 15) & Z80_FLAG_S) | (r == 0 ? Z80_FLAG_Z : 0) |
                           z80_flags_yx(uint8_t(r >> 8)) | (((hl ^ v ^ diff) >> 9) & Z80_FLAG_H) |
                           (((hl ^ v) & (hl ^ r) & 0x8000) >> 10) | Z80_FLAG_N |
                           ((diff >> 9) & Z80_FLAG_C));
    z80_set_hl(z, r);
}

// --- rotates and shifts ---

// The accumulator rotates keep S, Z and P/V; Y X from the new A.
inline void z80_set_rotate_a_flags(z80_state* z, uint8_t carry) {
    z->flag_byte = uint8_t((z->flag_byte & (Z80_FLAG_S | Z80_FLAG_Z | Z80_FLAG_PV)) |
                           z80_flags_yx(z->A) | carry);
}
inline void z80_rlca(z80_state* z) {
    uint8_t a = z->A;
    z->A = uint8_t(a << 1 | a >> 7);
    z80_set_rotate_a_flags(z, a & 0x80);
}
inline void z80_rrca(z80_state* z) {
    uint8_t a = z->A;
    z->A = uint8_t(a >> 1 | a << 7);
    z80_set_rotate_a_flags(z, uint8_t(a << 7));
}
inline void z80_rla(z80_state* z) {
    uint8_t a = z->A;
    z->A = uint8_t(a << 1 | z80_carry(z));
    z80_set_rotate_a_flags(z, a & 0x80);
}
inline void z80_rra(z80_state* z) {
    uint8_t a = z->A;
    z->A = uint8_t(a >> 1 | (z->flag_byte & Z80_FLAG_C));
    z80_set_rotate_a_flags(z, uint8_t(a << 7));
}

// CB rotates and shifts: S Z Y X P/V of the result, H = N = 0, C = the bit
// shifted out. A left shift's outgoing bit 7 is already where C lives in
// flag_byte; a right shift's bit 0 moves up by 7.
inline uint8_t z80_shift_result(z80_state* z, uint8_t r, uint8_t carry) {
    z->flag_byte = uint8_t(z80_flags_szyxp[r] | carry);
    return r;
}
inline uint8_t z80_rlc(z80_state* z, uint8_t v) { return z80_shift_result(z, uint8_t(v << 1 | v >> 7), v & 0x80); }
inline uint8_t z80_rrc(z80_state* z, uint8_t v) { return z80_shift_result(z, uint8_t(v >> 1 | v << 7), uint8_t(v << 7)); }
inline uint8_t z80_rl(z80_state* z, uint8_t v) { return z80_shift_result(z, uint8_t(v << 1 | z80_carry(z)), v & 0x80); }
inline uint8_t z80_rr(z80_state* z, uint8_t v) {
    return z80_shift_result(z, uint8_t(v >> 1 | (z->flag_byte & Z80_FLAG_C)), uint8_t(v << 7));
}
inline uint8_t z80_sla(z80_state* z, uint8_t v) { return z80_shift_result(z, uint8_t(v << 1), v & 0x80); }
inline uint8_t z80_sra(z80_state* z, uint8_t v) { return z80_shift_result(z, uint8_t(v >> 1 | (v & 0x80)), uint8_t(v << 7)); }
inline uint8_t z80_sll(z80_state* z, uint8_t v) { return z80_shift_result(z, uint8_t(v << 1 | 1), v & 0x80); }
inline uint8_t z80_srl(z80_state* z, uint8_t v) { return z80_shift_result(z, uint8_t(v >> 1), uint8_t(v << 7)); }

// The eight CB rotates and shifts by bits 3-5 of the opcode.
inline uint8_t z80_rotate_by_kind(z80_state* z, int kind, uint8_t v) {
    switch (kind) {
    case 0: return z80_rlc(z, v);
    case 1: return z80_rrc(z, v);
    case 2: return z80_rl(z, v);
    case 3: return z80_rr(z, v);
    case 4: return z80_sla(z, v);
    case 5: return z80_sra(z, v);
    case 6: return z80_sll(z, v);
    default: return z80_srl(z, v);
    }
}

// BIT n: Z = P/V = the bit is 0, S = bit 7 tested and set, H = 1, N = 0,
// C kept; Y and X come from yx_source (the register, WZ's high byte for
// (HL), the address's high byte for (IX+d)).
inline void z80_bit(z80_state* z, int bit, uint8_t v, uint8_t yx_source) {
    uint8_t tested = uint8_t(v & (1u << bit));
    z->flag_byte = uint8_t((z->flag_byte & Z80_FLAG_C) | Z80_FLAG_H | (tested >> 7) |
                           (tested == 0 ? (Z80_FLAG_Z | Z80_FLAG_PV) : 0) | z80_flags_yx(yx_source));
}

// --- block instructions, one pass; step is +1 (increment) or -1 ---

// LDI/LDD: Y = bit 1 and X = bit 3 of (byte + A); shifting left by one
// puts both where they belong in flag_byte.
inline void z80_ldi(z80_state* z, int step) {
    uint16_t hl = z80_get_hl(z);
    uint16_t de = z80_get_de(z);
    uint8_t v = z80_read_byte(z, hl);
    z80_write_byte(z, de, v);
    z80_set_hl(z, uint16_t(hl + step));
    z80_set_de(z, uint16_t(de + step));
    uint16_t bc = uint16_t(z80_get_bc(z) - 1);
    z80_set_bc(z, bc);
    uint8_t n = uint8_t(v + z->A);
    z->flag_byte = uint8_t((z->flag_byte & (Z80_FLAG_S | Z80_FLAG_Z | Z80_FLAG_C)) |
                           (bc != 0 ? Z80_FLAG_PV : 0) | ((n << 1) & Z80_FLAGS_YX));
}
inline void z80_ldd(z80_state* z) { z80_ldi(z, -1); }

// CPI/CPD: S Z H of A - byte, N = 1, C kept; Y and X from bits 1 and 3 of
// A - byte - H.
inline void z80_cpi(z80_state* z, int step) {
    uint16_t hl = z80_get_hl(z);
    uint8_t v = z80_read_byte(z, hl);
    uint8_t r = uint8_t(z->A - v);
    uint8_t half = uint8_t((z->A ^ v ^ r) & 0x10);
    z80_set_hl(z, uint16_t(hl + step));
    uint16_t bc = uint16_t(z80_get_bc(z) - 1);
    z80_set_bc(z, bc);
    z->WZ = uint16_t(z->WZ + step);
    uint8_t n = uint8_t(r - (half >> 4));
    z->flag_byte = uint8_t((z->flag_byte & Z80_FLAG_C) | (z80_flags_szyx[r] & (Z80_FLAG_S | Z80_FLAG_Z)) |
                           (half >> 1) | Z80_FLAG_N | (bc != 0 ? Z80_FLAG_PV : 0) |
                           ((n << 1) & Z80_FLAGS_YX));
}
inline void z80_cpd(z80_state* z) { z80_cpi(z, -1); }

// The block I/O instructions set only Z (B reached 0) and N.
inline void z80_set_block_io_flags(z80_state* z) {
    z->flag_byte = uint8_t((z->flag_byte & ~(Z80_FLAG_Z | Z80_FLAG_N)) | Z80_FLAG_N |
                           (z->B == 0 ? Z80_FLAG_Z : 0));
}
// WZ after a block I/O pass: BC (B already decremented) + 1 going up, - 2 going down.
inline void z80_set_block_io_wz(z80_state* z, int step) {
    z->WZ = uint16_t(z80_get_bc(z) + (step > 0 ? 1 : -2));
}
inline void z80_ini(z80_state* z, int step) {
    uint16_t hl = z80_get_hl(z);
    uint8_t v = z->port_in(z, z->C);
    z80_write_byte(z, hl, v);
    z->B = uint8_t(z->B - 1);
    z80_set_hl(z, uint16_t(hl + step));
    z80_set_block_io_wz(z, step);
    z80_set_block_io_flags(z);
}
inline void z80_outi(z80_state* z, int step) {
    uint16_t hl = z80_get_hl(z);
    uint8_t v = z80_read_byte(z, hl);
    z->port_out(z, z->C, v);
    z->B = uint8_t(z->B - 1);
    z80_set_hl(z, uint16_t(hl + step));
    z80_set_block_io_wz(z, step);
    z80_set_block_io_flags(z);
}

// IN r,(C): S Z P/V of the byte, H = N = 0; Y, X and C kept.
inline void z80_in_r_c(z80_state* z, uint8_t& destination) {
    uint8_t v = z->port_in(z, z->C);
    z->flag_byte = uint8_t((z->flag_byte & (Z80_FLAGS_YX | Z80_FLAG_C)) |
                           (z80_flags_szyxp[v] & (Z80_FLAG_S | Z80_FLAG_Z | Z80_FLAG_PV)));
    destination = v;
}

// --- conditional control transfer ---

// A condition is a flag and the state it must have: NZ is <Z80_FLAG_Z, false>.
// The transfers test it after fetching their operand, so that nothing has to
// be kept across the memory callbacks.
template <uint8_t FLAG, bool SET>
inline bool z80_condition(const z80_state* z) {
    return ((z->flag_byte & FLAG) != 0) == SET;
}

// JR cc, JP cc and CALL cc with the PC of their operand: the operand is
// fetched either way; JP cc and CALL cc set WZ to it either way.
inline void z80_jr_cond(z80_state* z, uint16_t pc, bool taken) {
    int8_t d = int8_t(z80_fetch_byte_at(z, pc));
    if (taken) {
        z->PC = uint16_t(pc + 1 + d);
        z->WZ = z->PC;
        z->t_states += Z80_JR_TAKEN_EXTRA;
    }
}
template <uint8_t FLAG, bool SET>
inline void z80_jp_cond(z80_state* z, uint16_t pc) {
    uint16_t target = z80_fetch_word_at(z, pc);
    z->WZ = target;
    if (z80_condition<FLAG, SET>(z)) z->PC = target;
}
template <uint8_t FLAG, bool SET>
inline void z80_call_cond(z80_state* z, uint16_t pc) {
    uint16_t target = z80_fetch_word_at(z, pc);
    z->WZ = target;
    if (z80_condition<FLAG, SET>(z)) {
        z->t_states += Z80_CALL_TAKEN_EXTRA;
        z80_call(z, target);
    }
}
template <uint8_t FLAG, bool SET>
inline void z80_ret_cond(z80_state* z) {
    if (z80_condition<FLAG, SET>(z)) {
        z->t_states += Z80_RET_TAKEN_EXTRA;
        z80_ret(z);
    }
}
