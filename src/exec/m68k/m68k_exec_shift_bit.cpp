// Interpreter handlers for shifts and rotates, the bit instructions, the
// decimal instructions and TAS.
#include "exec/m68k/m68k_internal.h"

// --- shifts and rotates ---

template <int OP, int SIZE>
static inline uint32_t shift(uint32_t v, unsigned n) {
    if constexpr (OP == OP_ASL) return m68k_asl<SIZE>(m68k, v, n);
    else if constexpr (OP == OP_ASR) return m68k_asr<SIZE>(m68k, v, n);
    else if constexpr (OP == OP_LSL) return m68k_lsl<SIZE>(m68k, v, n);
    else if constexpr (OP == OP_LSR) return m68k_lsr<SIZE>(m68k, v, n);
    else if constexpr (OP == OP_ROL) return m68k_rol<SIZE>(m68k, v, n);
    else if constexpr (OP == OP_ROR) return m68k_ror<SIZE>(m68k, v, n);
    else if constexpr (OP == OP_ROXL) return m68k_roxl<SIZE>(m68k, v, n);
    else return m68k_roxr<SIZE>(m68k, v, n);
}

// On a data register by a register's low six bits; each step of the count
// costs 2.
template <int OP, int SIZE>
static m68k_step exec_shift_register(const m68k_exec_entry& e, uint32_t pc) {
    unsigned n = m68k.r[e.src_reg] & 63;
    m68k_set_dreg<SIZE>(e.dst_reg, shift<OP, SIZE>(m68k.r[e.dst_reg], n));
    return m68k_next(pc, 2 * (int)n);
}

// On a data register by an immediate count (1-8), a template constant, so that
// the shift folds; its 2 per step are in the table entry's charge.
template <int OP, int SIZE, int COUNT>
static m68k_step exec_shift_immediate(const m68k_exec_entry& e, uint32_t pc) {
    m68k_set_dreg<SIZE>(e.dst_reg, shift<OP, SIZE>(m68k.r[e.dst_reg], COUNT));
    return m68k_next(pc);
}

// On a memory word, by one bit.
template <int OP, int DM>
static m68k_step exec_shift_memory(const m68k_exec_entry& e, uint32_t pc) {
    m68k_rmw<DM, 2> dst(e.dst_reg);
    uint32_t v = dst.read(pc);
    dst.write(shift<OP, 2>(v, 1));
    return m68k_next(pc);
}

// --- bit instructions ---

template <int OP>
static inline uint32_t bit_apply(uint32_t v, unsigned bit) {
    if constexpr (OP == OP_BCHG) return m68k_bchg(m68k, v, bit);
    else if constexpr (OP == OP_BCLR) return m68k_bclr(m68k, v, bit);
    else return m68k_bset(m68k, v, bit);
}

// The bit number comes from the immediate byte or a data register; it counts
// modulo 32 on a register and modulo 8 on a memory byte.
template <int OP, int DM, bool IMMEDIATE_BIT>
static m68k_step exec_bit(const m68k_exec_entry& e, uint32_t pc) {
    unsigned bit = IMMEDIATE_BIT ? (m68k_fetch16(pc) & 0xFF) : m68k.r[e.src_reg];
    if constexpr (DM == EA_DREG) {
        bit &= 31;
        if constexpr (OP == OP_BTST) m68k_btst(m68k, m68k.r[e.dst_reg], bit);
        else m68k.r[e.dst_reg] = bit_apply<OP>(m68k.r[e.dst_reg], bit);
    } else if constexpr (OP == OP_BTST) {
        m68k_btst(m68k, m68k_read_ea<DM, 1>(e.dst_reg, pc), bit & 7);
    } else {
        m68k_rmw<DM, 1> dst(e.dst_reg);
        uint32_t v = dst.read(pc);
        dst.write(bit_apply<OP>(v, bit & 7));
    }
    return m68k_next(pc);
}

// --- decimal arithmetic ---

template <int OP>
static inline uint8_t bcd_apply(uint8_t src, uint8_t dst) {
    if constexpr (OP == OP_ABCD) return m68k_abcd(m68k, src, dst);
    else return m68k_sbcd(m68k, src, dst);
}

template <int OP>
static m68k_step exec_bcd_registers(const m68k_exec_entry& e, uint32_t pc) {
    m68k_set_dreg<1>(e.dst_reg, bcd_apply<OP>((uint8_t)m68k.r[e.src_reg], (uint8_t)m68k.r[e.dst_reg]));
    return m68k_next(pc);
}

// -(Ay),-(Ax): source read first, then the destination, then the write.
template <int OP>
static m68k_step exec_bcd_memory(const m68k_exec_entry& e, uint32_t pc) {
    uint8_t src = (uint8_t)m68k_read<1>(m68k_ea_address<EA_PREDEC, 1>(e.src_reg, pc));
    uint32_t a = m68k_ea_address<EA_PREDEC, 1>(e.dst_reg, pc);
    uint8_t dst = (uint8_t)m68k_read<1>(a);
    m68k_write<1>(a, bcd_apply<OP>(src, dst));
    return m68k_next(pc);
}

// NBCD writes nothing when the result is the unchanged $9A case.
template <int DM>
static m68k_step exec_nbcd(const m68k_exec_entry& e, uint32_t pc) {
    m68k_rmw<DM, 1> dst(e.dst_reg);
    uint8_t res;
    if (m68k_nbcd(m68k, (uint8_t)dst.read(pc), &res)) dst.write(res);
    return m68k_next(pc);
}

// --- TAS: byte read, flags from it, written back with bit 7 set ---

template <int DM>
static m68k_step exec_tas(const m68k_exec_entry& e, uint32_t pc) {
    m68k_rmw<DM, 1> dst(e.dst_reg);
    uint32_t v = dst.read(pc);
    m68k_logic<1>(m68k, v);
    dst.write(v | 0x80);
    return m68k_next(pc);
}

// --- selection ---

// An immediate shift count, 1-8, as a constant.
template <class Fn>
static m68k_handler pick_count(int count, Fn fn) {
    switch (count) {
    case 1: return fn(m68k_const<1>{});
    case 2: return fn(m68k_const<2>{});
    case 3: return fn(m68k_const<3>{});
    case 4: return fn(m68k_const<4>{});
    case 5: return fn(m68k_const<5>{});
    case 6: return fn(m68k_const<6>{});
    case 7: return fn(m68k_const<7>{});
    default: return fn(m68k_const<8>{});
    }
}

template <int OP>
static m68k_handler select_shift(const m68k_instr& in) {
    if (in.src_mode == EA_NONE) {
        return m68k_pick_alterable(in.dst_mode, [](auto dm) -> m68k_handler {
            return &exec_shift_memory<OP, decltype(dm)::value>;
        });
    }
    if (in.src_mode == EA_DREG) {
        return m68k_pick_size(in.size, [](auto sz) -> m68k_handler {
            return &exec_shift_register<OP, decltype(sz)::value>;
        });
    }
    return m68k_pick_size(in.size, [&](auto sz) {
        return pick_count(in.data, [](auto count) -> m68k_handler {
            return &exec_shift_immediate<OP, decltype(sz)::value, decltype(count)::value>;
        });
    });
}

template <int OP>
static m68k_handler select_bit(const m68k_instr& in) {
    bool immediate_bit = in.src_mode == EA_IMM;
    return m68k_pick_mode(in.dst_mode, [&](auto dm) -> m68k_handler {
        if (immediate_bit) return &exec_bit<OP, decltype(dm)::value, true>;
        return &exec_bit<OP, decltype(dm)::value, false>;
    });
}

m68k_handler m68k_select_shift_bit(const m68k_instr& in) {
    switch (in.op) {
    case OP_ASL: return select_shift<OP_ASL>(in);
    case OP_ASR: return select_shift<OP_ASR>(in);
    case OP_LSL: return select_shift<OP_LSL>(in);
    case OP_LSR: return select_shift<OP_LSR>(in);
    case OP_ROL: return select_shift<OP_ROL>(in);
    case OP_ROR: return select_shift<OP_ROR>(in);
    case OP_ROXL: return select_shift<OP_ROXL>(in);
    case OP_ROXR: return select_shift<OP_ROXR>(in);
    case OP_BTST: return select_bit<OP_BTST>(in);
    case OP_BCHG: return select_bit<OP_BCHG>(in);
    case OP_BCLR: return select_bit<OP_BCLR>(in);
    case OP_BSET: return select_bit<OP_BSET>(in);
    case OP_ABCD: return in.src_mode == EA_PREDEC ? &exec_bcd_memory<OP_ABCD> : &exec_bcd_registers<OP_ABCD>;
    case OP_SBCD: return in.src_mode == EA_PREDEC ? &exec_bcd_memory<OP_SBCD> : &exec_bcd_registers<OP_SBCD>;
    case OP_NBCD:
        return m68k_pick_alterable(in.dst_mode, [](auto dm) -> m68k_handler { return &exec_nbcd<decltype(dm)::value>; });
    case OP_TAS:
        return m68k_pick_alterable(in.dst_mode, [](auto dm) -> m68k_handler { return &exec_tas<decltype(dm)::value>; });
    default:
        return nullptr;
    }
}
