// Results and condition codes of the 68000's data instructions, and the
// status register's composition and split, written once over any record that
// has the flag bytes flag_x, flag_n, flag_z, flag_v and flag_c (each 0 or 1):
// the interpreter kit uses them on its own registers, recompiled routines and
// the execution core on cpu_state. SIZE is the operand size in bytes (1, 2
// or 4); operands are taken modulo the size. The flags the 68000 leaves
// undefined are fixed here, and both users follow these rules bit for bit.
#pragma once

#include <cstdint>
#include <type_traits>

template <int SIZE>
constexpr uint32_t m68k_size_mask = SIZE == 1 ? 0xFFu : SIZE == 2 ? 0xFFFFu : 0xFFFFFFFFu;

template <int SIZE>
constexpr int m68k_size_bits = SIZE * 8;

// The most significant bit of a value of the size, as 0 or 1: written as the
// sign of the value taken at the size, which x86 compilers turn into one
// test and a set on the sign flag rather than a shift and a mask.
template <int SIZE>
inline uint8_t m68k_msb(uint32_t v) {
    if constexpr (SIZE == 1) return (int8_t)v < 0;
    else if constexpr (SIZE == 2) return (int16_t)v < 0;
    else return (int32_t)v < 0;
}

// Sign-extension of a value of the size to 32 bits.
template <int SIZE>
inline uint32_t m68k_sign_extend(uint32_t v) {
    if constexpr (SIZE == 1) return (uint32_t)(int32_t)(int8_t)v;
    else if constexpr (SIZE == 2) return (uint32_t)(int32_t)(int16_t)v;
    else return v;
}

template <int SIZE, class F>
inline void m68k_set_nz(F& f, uint32_t res) {
    f.flag_n = m68k_msb<SIZE>(res);
    f.flag_z = (res & m68k_size_mask<SIZE>) == 0;
}

// MOVE, AND, OR, EOR, NOT, TST, EXT, SWAP: N and Z from the value, V = C = 0.
template <int SIZE, class F>
inline uint32_t m68k_logic(F& f, uint32_t res) {
    res &= m68k_size_mask<SIZE>;
    m68k_set_nz<SIZE>(f, res);
    f.flag_v = 0;
    f.flag_c = 0;
    return res;
}

// --- addition and subtraction ---

// The operand types of a size, for the compiler's overflow builtins: their
// carry and overflow are C and V, taken from the host's own flags.
template <int SIZE>
using m68k_uint = std::conditional_t<SIZE == 1, uint8_t, std::conditional_t<SIZE == 2, uint16_t, uint32_t>>;
template <int SIZE>
using m68k_int = std::conditional_t<SIZE == 1, int8_t, std::conditional_t<SIZE == 2, int16_t, int32_t>>;

template <int SIZE, class F>
inline uint32_t m68k_add(F& f, uint32_t src, uint32_t dst) {
    m68k_uint<SIZE> res;
    m68k_int<SIZE> signed_res;
    f.flag_v = __builtin_add_overflow((m68k_int<SIZE>)dst, (m68k_int<SIZE>)src, &signed_res);
    f.flag_c = f.flag_x = __builtin_add_overflow((m68k_uint<SIZE>)dst, (m68k_uint<SIZE>)src, &res);
    m68k_set_nz<SIZE>(f, res);
    return res;
}

template <int SIZE, class F>
inline uint32_t m68k_addx(F& f, uint32_t src, uint32_t dst) {
    constexpr uint32_t mask = m68k_size_mask<SIZE>;
    src &= mask;
    dst &= mask;
    uint64_t wide = (uint64_t)dst + src + f.flag_x;
    uint32_t res = (uint32_t)wide & mask;
    f.flag_n = m68k_msb<SIZE>(res);
    if (res) f.flag_z = 0;
    f.flag_v = m68k_msb<SIZE>((src ^ res) & (dst ^ res));
    f.flag_c = f.flag_x = (uint8_t)((wide >> (SIZE * 8)) & 1);
    return res;
}

// Compare: the flags of dst - src without X.
template <int SIZE, class F>
inline void m68k_cmp(F& f, uint32_t src, uint32_t dst) {
    m68k_uint<SIZE> res;
    m68k_int<SIZE> signed_res;
    f.flag_v = __builtin_sub_overflow((m68k_int<SIZE>)dst, (m68k_int<SIZE>)src, &signed_res);
    f.flag_c = __builtin_sub_overflow((m68k_uint<SIZE>)dst, (m68k_uint<SIZE>)src, &res);
    m68k_set_nz<SIZE>(f, res);
}

template <int SIZE, class F>
inline uint32_t m68k_sub(F& f, uint32_t src, uint32_t dst) {
    m68k_cmp<SIZE>(f, src, dst);
    f.flag_x = f.flag_c;
    return (dst - src) & m68k_size_mask<SIZE>;
}

template <int SIZE, class F>
inline uint32_t m68k_subx(F& f, uint32_t src, uint32_t dst) {
    constexpr uint32_t mask = m68k_size_mask<SIZE>;
    src &= mask;
    dst &= mask;
    uint32_t res = (dst - src - f.flag_x) & mask;
    f.flag_n = m68k_msb<SIZE>(res);
    if (res) f.flag_z = 0;
    f.flag_v = m68k_msb<SIZE>((src ^ dst) & (res ^ dst));
    f.flag_c = f.flag_x = (uint64_t)src + f.flag_x > dst;
    return res;
}

template <int SIZE, class F>
inline uint32_t m68k_neg(F& f, uint32_t dst) {
    constexpr uint32_t mask = m68k_size_mask<SIZE>;
    dst &= mask;
    uint32_t res = (0u - dst) & mask;
    m68k_set_nz<SIZE>(f, res);
    f.flag_v = m68k_msb<SIZE>(dst & res);
    f.flag_c = f.flag_x = dst != 0;
    return res;
}

template <int SIZE, class F>
inline uint32_t m68k_negx(F& f, uint32_t dst) {
    constexpr uint32_t mask = m68k_size_mask<SIZE>;
    dst &= mask;
    uint32_t res = (0u - dst - f.flag_x) & mask;
    f.flag_n = m68k_msb<SIZE>(res);
    if (res) f.flag_z = 0;
    f.flag_v = m68k_msb<SIZE>(dst & res);
    f.flag_c = f.flag_x = (dst != 0) | f.flag_x;
    return res;
}

// --- multiply and divide ---

template <class F>
inline uint32_t m68k_mulu(F& f, uint16_t src, uint16_t dst) {
    uint32_t res = (uint32_t)src * dst;
    return m68k_logic<4>(f, res);
}

template <class F>
inline uint32_t m68k_muls(F& f, uint16_t src, uint16_t dst) {
    uint32_t res = (uint32_t)((int32_t)(int16_t)src * (int16_t)dst);
    return m68k_logic<4>(f, res);
}

// DIVU.W of the 32-bit dividend by a non-zero divisor. On overflow only V is
// set and the dividend is returned unchanged, with N, Z and C kept.
template <class F>
inline uint32_t m68k_divu(F& f, uint32_t dividend, uint16_t divisor) {
    uint32_t q = dividend / divisor, r = dividend % divisor;
    if (q > 0xFFFF) {
        f.flag_v = 1;
        return dividend;
    }
    f.flag_n = (uint8_t)((q >> 15) & 1);
    f.flag_z = q == 0;
    f.flag_v = 0;
    f.flag_c = 0;
    return r << 16 | q;
}

// DIVS.W: the quotient rounds towards zero and the remainder takes the
// dividend's sign; $80000000 / -1 gives 0 with Z set, tested before dividing.
template <class F>
inline uint32_t m68k_divs(F& f, uint32_t dividend, uint16_t divisor) {
    if (dividend == 0x80000000u && divisor == 0xFFFF) {
        f.flag_n = 0;
        f.flag_z = 1;
        f.flag_v = 0;
        f.flag_c = 0;
        return 0;
    }
    int32_t a = (int32_t)dividend, b = (int16_t)divisor;
    int32_t q = a / b, r = a % b;
    if (q < -32768 || q > 32767) {
        f.flag_v = 1;
        return dividend;
    }
    f.flag_n = (uint8_t)(((uint32_t)q >> 15) & 1);
    f.flag_z = (q & 0xFFFF) == 0;
    f.flag_v = 0;
    f.flag_c = 0;
    return (uint32_t)r << 16 | ((uint32_t)q & 0xFFFF);
}

// --- shifts and rotates; n is the count, already reduced to 0-63 ---

template <int SIZE, class F>
inline uint32_t m68k_asl(F& f, uint32_t v, unsigned n) {
    constexpr unsigned bits = SIZE * 8;
    constexpr uint32_t mask = m68k_size_mask<SIZE>;
    v &= mask;
    uint32_t res;
    if (n == 0) {
        res = v;
        f.flag_v = 0;
        f.flag_c = 0;
    } else if (n >= bits) {
        f.flag_c = f.flag_x = n == bits ? (uint8_t)(v & 1) : 0;
        f.flag_v = v != 0;
        res = 0;
    } else {
        // The top n + 1 bits must all agree for the sign to survive.
        uint32_t top = (uint32_t)((uint64_t)mask << (bits - n - 1)) & mask;
        f.flag_c = f.flag_x = (uint8_t)((v >> (bits - n)) & 1);
        f.flag_v = (v & top) != 0 && (v & top) != top;
        res = (v << n) & mask;
    }
    m68k_set_nz<SIZE>(f, res);
    return res;
}

template <int SIZE, class F>
inline uint32_t m68k_lsl(F& f, uint32_t v, unsigned n) {
    constexpr unsigned bits = SIZE * 8;
    constexpr uint32_t mask = m68k_size_mask<SIZE>;
    v &= mask;
    uint32_t res;
    if (n == 0) {
        res = v;
        f.flag_c = 0;
    } else if (n <= bits) {
        f.flag_c = f.flag_x = (uint8_t)((v >> (bits - n)) & 1);
        res = (uint32_t)((uint64_t)v << n) & mask;
    } else {
        f.flag_c = f.flag_x = 0;
        res = 0;
    }
    f.flag_v = 0;
    m68k_set_nz<SIZE>(f, res);
    return res;
}

template <int SIZE, class F>
inline uint32_t m68k_lsr(F& f, uint32_t v, unsigned n) {
    constexpr unsigned bits = SIZE * 8;
    v &= m68k_size_mask<SIZE>;
    uint32_t res;
    if (n == 0) {
        res = v;
        f.flag_c = 0;
    } else if (n <= bits) {
        f.flag_c = f.flag_x = (uint8_t)((v >> (n - 1)) & 1);
        res = (uint32_t)((uint64_t)v >> n);
    } else {
        f.flag_c = f.flag_x = 0;
        res = 0;
    }
    f.flag_v = 0;
    m68k_set_nz<SIZE>(f, res);
    return res;
}

template <int SIZE, class F>
inline uint32_t m68k_asr(F& f, uint32_t v, unsigned n) {
    constexpr unsigned bits = SIZE * 8;
    constexpr uint32_t mask = m68k_size_mask<SIZE>;
    int32_t sv = (int32_t)m68k_sign_extend<SIZE>(v & mask);
    uint32_t res;
    if (n == 0) {
        res = (uint32_t)sv & mask;
        f.flag_c = 0;
    } else if (n < bits) {
        f.flag_c = f.flag_x = (uint8_t)((sv >> (n - 1)) & 1);
        res = (uint32_t)(sv >> n) & mask;
    } else {
        f.flag_c = f.flag_x = sv < 0;
        res = sv < 0 ? mask : 0;
    }
    f.flag_v = 0;
    m68k_set_nz<SIZE>(f, res);
    return res;
}

template <int SIZE, class F>
inline uint32_t m68k_rol(F& f, uint32_t v, unsigned n) {
    constexpr unsigned bits = SIZE * 8;
    constexpr uint32_t mask = m68k_size_mask<SIZE>;
    v &= mask;
    uint32_t res = v;
    if (n == 0) {
        f.flag_c = 0;
    } else {
        unsigned r = n % bits;
        if (r) res = ((v << r) | (v >> (bits - r))) & mask;
        f.flag_c = (uint8_t)(res & 1);
    }
    f.flag_v = 0;
    m68k_set_nz<SIZE>(f, res);
    return res;
}

template <int SIZE, class F>
inline uint32_t m68k_ror(F& f, uint32_t v, unsigned n) {
    constexpr unsigned bits = SIZE * 8;
    constexpr uint32_t mask = m68k_size_mask<SIZE>;
    v &= mask;
    uint32_t res = v;
    if (n == 0) {
        f.flag_c = 0;
    } else {
        unsigned r = n % bits;
        if (r) res = ((v >> r) | (v << (bits - r))) & mask;
        f.flag_c = m68k_msb<SIZE>(res);
    }
    f.flag_v = 0;
    m68k_set_nz<SIZE>(f, res);
    return res;
}

// ROXL/ROXR rotate the size + 1 bits X:operand; C always ends equal to X.
template <int SIZE, class F>
inline uint32_t m68k_roxl(F& f, uint32_t v, unsigned n) {
    constexpr unsigned bits = SIZE * 8;
    constexpr uint32_t mask = m68k_size_mask<SIZE>;
    v &= mask;
    uint32_t res = v;
    unsigned r = n % (bits + 1);
    if (r) {
        uint64_t wide = (uint64_t)f.flag_x << bits | v;
        constexpr uint64_t wide_mask = ((uint64_t)1 << (bits + 1)) - 1;
        uint64_t rot = ((wide << r) | (wide >> (bits + 1 - r))) & wide_mask;
        f.flag_x = (uint8_t)(rot >> bits);
        res = (uint32_t)rot & mask;
    }
    f.flag_c = f.flag_x;
    f.flag_v = 0;
    m68k_set_nz<SIZE>(f, res);
    return res;
}

template <int SIZE, class F>
inline uint32_t m68k_roxr(F& f, uint32_t v, unsigned n) {
    constexpr unsigned bits = SIZE * 8;
    constexpr uint32_t mask = m68k_size_mask<SIZE>;
    v &= mask;
    uint32_t res = v;
    unsigned r = n % (bits + 1);
    if (r) {
        uint64_t wide = (uint64_t)f.flag_x << bits | v;
        constexpr uint64_t wide_mask = ((uint64_t)1 << (bits + 1)) - 1;
        uint64_t rot = ((wide >> r) | (wide << (bits + 1 - r))) & wide_mask;
        f.flag_x = (uint8_t)(rot >> bits);
        res = (uint32_t)rot & mask;
    }
    f.flag_c = f.flag_x;
    f.flag_v = 0;
    m68k_set_nz<SIZE>(f, res);
    return res;
}

// --- bit operations: the bit number is already reduced (mod 32 or mod 8) ---

template <class F>
inline void m68k_btst(F& f, uint32_t v, unsigned bit) {
    f.flag_z = ((v >> bit) & 1) == 0;
}

template <class F>
inline uint32_t m68k_bchg(F& f, uint32_t v, unsigned bit) {
    m68k_btst(f, v, bit);
    return v ^ (1u << bit);
}

template <class F>
inline uint32_t m68k_bclr(F& f, uint32_t v, unsigned bit) {
    m68k_btst(f, v, bit);
    return v & ~(1u << bit);
}

template <class F>
inline uint32_t m68k_bset(F& f, uint32_t v, unsigned bit) {
    m68k_btst(f, v, bit);
    return v | (1u << bit);
}

// --- decimal arithmetic ---

template <class F>
inline uint8_t m68k_abcd(F& f, uint8_t src, uint8_t dst) {
    uint32_t lo = (src & 0x0Fu) + (dst & 0x0Fu) + f.flag_x;
    uint32_t sum = (src & 0xF0u) + (dst & 0xF0u) + lo;
    if (lo > 9) sum += 6;
    f.flag_c = f.flag_x = sum > 0x99;
    if (f.flag_c) sum -= 0xA0;
    f.flag_v = (uint8_t)(((sum & ~lo) >> 7) & 1);
    f.flag_n = (uint8_t)((sum >> 7) & 1);
    uint8_t res = (uint8_t)sum;
    if (res) f.flag_z = 0;
    return res;
}

template <class F>
inline uint8_t m68k_sbcd(F& f, uint8_t src, uint8_t dst) {
    uint32_t lo = (uint32_t)(dst & 0x0F) - (src & 0x0F) - f.flag_x;
    uint32_t lo_adj = lo > 9 ? lo - 6 : lo;
    uint32_t diff = (uint32_t)(dst & 0xF0) - (src & 0xF0) + lo_adj;
    f.flag_c = f.flag_x = diff > 0x99;
    if (f.flag_c) diff += 0xA0;
    f.flag_v = (uint8_t)(((diff & ~lo) >> 7) & 1);
    f.flag_n = (uint8_t)((diff >> 7) & 1);
    uint8_t res = (uint8_t)diff;
    if (res) f.flag_z = 0;
    return res;
}

// NBCD: returns 1 when the destination is to be written with *res, 0 when
// the result is the unchanged $9A case (nothing is written).
template <class F>
inline int m68k_nbcd(F& f, uint8_t dst, uint8_t* res) {
    uint32_t r = (0x9Au - dst - f.flag_x) & 0xFF;
    if (r == 0x9A) {
        f.flag_x = f.flag_c = 0;
        f.flag_v = 0;
        f.flag_n = 1;
        return 0;
    }
    uint32_t adj = (r & 0x0F) == 0x0A ? (r & 0xF0) + 0x10 : r;
    f.flag_v = (uint8_t)(((adj & ~r) >> 7) & 1);
    f.flag_n = (uint8_t)((adj >> 7) & 1);
    *res = (uint8_t)adj;
    if (*res) f.flag_z = 0;
    f.flag_x = f.flag_c = 1;
    return 1;
}

// --- status register and condition-code register ---
// Over any record that also has flag_s, flag_t, int_mask and other_sp: the
// kit's registers, cpu_state and the verification snapshots.

// The CCR: the SR's low five bits.
template <class F>
inline uint8_t m68k_compose_ccr(const F& f) {
    return (uint8_t)(f.flag_x << 4 | f.flag_n << 3 | f.flag_z << 2 | f.flag_v << 1 | f.flag_c);
}

// SR = T << 15 | S << 13 | mask << 8 | X << 4 | N << 3 | Z << 2 | V << 1 | C;
// bits 14, 12, 11 and 7-5 read 0.
template <class F>
inline uint16_t m68k_compose_sr(const F& f) {
    return (uint16_t)(f.flag_t << 15 | f.flag_s << 13 | f.int_mask << 8 | m68k_compose_ccr(f));
}

// X, N, Z, V and C from bits 4-0; the other bits are ignored.
template <class F>
inline void m68k_split_ccr(F& f, uint32_t ccr) {
    f.flag_x = (ccr >> 4) & 1;
    f.flag_n = (ccr >> 3) & 1;
    f.flag_z = (ccr >> 2) & 1;
    f.flag_v = (ccr >> 1) & 1;
    f.flag_c = ccr & 1;
}

// T, S, the mask and the condition codes from an SR value, moving no stack
// pointer (a copy of state whose A7 already belongs to the new S).
template <class F>
inline void m68k_split_sr(F& f, uint32_t sr) {
    f.flag_t = (sr >> 15) & 1;
    f.flag_s = (sr >> 13) & 1;
    f.int_mask = (sr >> 8) & 7;
    m68k_split_ccr(f, sr);
}

// A7 is always the active stack pointer: a change of S swaps it with the other.
template <class F>
inline void m68k_exchange_stack_pointers(F& f, uint32_t& a7) {
    uint32_t active = a7;
    a7 = f.other_sp;
    f.other_sp = active;
}

// An SR write: a change of S exchanges the stack pointers before the split.
template <class F>
inline void m68k_write_sr_exchanging(F& f, uint32_t& a7, uint16_t sr) {
    if (((sr >> 13) & 1) != f.flag_s) m68k_exchange_stack_pointers(f, a7);
    m68k_split_sr(f, sr);
}

// Exception entry's change of state: supervisor state (the supervisor stack
// pointer becomes A7) and the trace bit cleared.
template <class F>
inline void m68k_enter_supervisor(F& f, uint32_t& a7) {
    if (!f.flag_s) {
        m68k_exchange_stack_pointers(f, a7);
        f.flag_s = 1;
    }
    f.flag_t = 0;
}

// --- condition tests of Bcc, Scc and DBcc ---

template <class F>
inline bool m68k_test_cond(const F& f, int cond) {
    switch (cond & 15) {
    case 0: return true;                                          // T
    case 1: return false;                                         // F
    case 2: return !f.flag_c && !f.flag_z;                        // HI
    case 3: return f.flag_c || f.flag_z;                          // LS
    case 4: return !f.flag_c;                                     // CC
    case 5: return f.flag_c;                                      // CS
    case 6: return !f.flag_z;                                     // NE
    case 7: return f.flag_z;                                      // EQ
    case 8: return !f.flag_v;                                     // VC
    case 9: return f.flag_v;                                      // VS
    case 10: return !f.flag_n;                                    // PL
    case 11: return f.flag_n;                                     // MI
    case 12: return f.flag_n == f.flag_v;                         // GE
    case 13: return f.flag_n != f.flag_v;                         // LT
    case 14: return !f.flag_z && f.flag_n == f.flag_v;            // GT
    default: return f.flag_z || f.flag_n != f.flag_v;             // LE
    }
}

// --- the shared helpers of the recompiled routines, over a flags record ---

template <class F>
inline uint8_t m68k_abcd8(F& f, uint8_t src, uint8_t dst) { return m68k_abcd(f, src, dst); }

template <class F>
inline uint8_t m68k_sbcd8(F& f, uint8_t src, uint8_t dst) { return m68k_sbcd(f, src, dst); }

template <class F>
inline uint16_t m68k_sub16_flags(F& f, uint16_t src, uint16_t dst) { return (uint16_t)m68k_sub<2>(f, src, dst); }

template <class F>
inline uint16_t m68k_lsr16_reg(F& f, uint16_t v, uint32_t count) { return (uint16_t)m68k_lsr<2>(f, v, count & 63); }

template <class F>
inline uint16_t m68k_lsl16_reg(F& f, uint16_t v, uint32_t count) { return (uint16_t)m68k_lsl<2>(f, v, count & 63); }

template <class F>
inline uint16_t m68k_asl16_reg(F& f, uint16_t v, uint32_t count) { return (uint16_t)m68k_asl<2>(f, v, count & 63); }

template <class F>
inline uint32_t m68k_asl32_reg(F& f, uint32_t v, uint32_t count) { return m68k_asl<4>(f, v, count & 63); }

template <class F>
inline uint8_t m68k_roxr8_reg(F& f, uint8_t v, uint32_t count) { return (uint8_t)m68k_roxr<1>(f, v, count & 63); }
