// Interpreter handlers for data movement: MOVE (with the SR, CCR and USP
// forms), MOVEA, MOVEQ, MOVEM, MOVEP, LEA, PEA, EXG, SWAP, LINK, UNLK, CLR, Scc.
#include "exec/m68k/m68k_internal.h"

// --- MOVE and MOVEA ---

// The write of a MOVE once its value is read; DIRECT when its words were
// found direct beforehand.
template <int DM, int SIZE, bool DIRECT>
[[gnu::always_inline]] static inline m68k_step finish_move(const m68k_exec_entry& e, uint32_t pc, uint32_t v) {
    // The flags come from the value alone, so they are settled first; the memory paths below end
    // by returning the write's own step and leave no later place to set them.
    m68k_logic<SIZE>(m68k, v);
    if constexpr (DM == EA_PREDEC && SIZE == 4) {
        // MOVE.L to -(An) writes its long low word first.
        uint32_t address = m68k_ea_address<EA_PREDEC, 4, DIRECT>(e.dst_reg, pc);
        // The 0 given in place of a size selects the long write that puts the low word first; the
        // address has already been lowered by the full 4 bytes.
        return m68k_write_last<0>(address, v, pc);
    } else if constexpr (m68k_is_memory_mode<DM>) {
        // Working out the address also moves pc past the destination's extension words, so it
        // stands as its own statement before pc is handed to the write.
        uint32_t address = m68k_ea_address<DM, SIZE, DIRECT>(e.dst_reg, pc);
        return m68k_write_last<SIZE>(address, v, pc);
    } else {
        m68k_write_ea<DM, SIZE, DIRECT>(e.dst_reg, pc, v);
        return m68k_next(pc);
    }
}

// Out-of-line fallback of exec_move. It starts the instruction over from the pc it is given, so it
// relies on a failed direct attempt having left pc and the source register unchanged.
template <int SM, int DM, int SIZE>
[[gnu::noinline]] static m68k_step exec_move_general(const m68k_exec_entry& e, uint32_t pc) {
    // The source's extension words precede the destination's, so this read must come first: it
    // leaves pc at the words finish_move needs.
    uint32_t v = m68k_read_ea<SM, SIZE>(e.src_reg, pc);
    return finish_move<DM, SIZE, false>(e, pc, v);
}

// Directly when the words of both operands and the source read are plain
// memory; the write, the last access, goes through its callback as usual.
template <int SM, int DM, int SIZE>
static m68k_step exec_move(const m68k_exec_entry& e, uint32_t pc) {
    // Decided at compile time: an indexed destination, or a source mode that m68k_direct_mode
    // rejects, goes to the else branch without any probing.
    if constexpr (m68k_direct_access && m68k_direct_mode<SM> && DM != EA_INDEX) {
        constexpr int src_words = m68k_mode_words<SM, SIZE>;
        uint32_t v;
        // The destination's words start after the source's: a long immediate takes 2 words, so
        // they are at pc + 4. They are checked first because m68k_direct_source already performs
        // the read; if they failed after it, the general handler would read the source a second
        // time.
        bool direct = m68k_direct_words(pc + 2 * src_words, m68k_mode_words<DM, SIZE>) &&
                      m68k_direct_source<SM, SIZE>(e.src_reg, pc, v);
        if (__builtin_expect_with_probability(direct, 1, 0.999)) return finish_move<DM, SIZE, true>(e, pc, v);
        return exec_move_general<SM, DM, SIZE>(e, pc);
    } else {
        uint32_t v = m68k_read_ea<SM, SIZE>(e.src_reg, pc);
        return finish_move<DM, SIZE, false>(e, pc, v);
    }
}

template <int SM, int SIZE>
[[gnu::noinline]] static m68k_step exec_movea_general(const m68k_exec_entry& e, uint32_t pc) {
    // A word source fills the whole address register, so 0x8000 becomes 0xFFFF8000. The assignment
    // comes after the source is evaluated, so with (A0)+ into A0 the loaded value replaces the
    // incremented address.
    m68k.r[8 + e.dst_reg] = m68k_sign_extend<SIZE>(m68k_read_ea<SM, SIZE>(e.src_reg, pc));
    return m68k_next(pc);
}

// MOVEA leaves the condition codes alone, which is why there is no m68k_logic call here, unlike in
// finish_move.
template <int SM, int SIZE>
static m68k_step exec_movea(const m68k_exec_entry& e, uint32_t pc) {
    if constexpr (m68k_direct_access && m68k_direct_mode<SM>) {
        uint32_t v;
        if (!m68k_direct_source<SM, SIZE>(e.src_reg, pc, v)) [[unlikely]] return exec_movea_general<SM, SIZE>(e, pc);
        m68k.r[8 + e.dst_reg] = m68k_sign_extend<SIZE>(v);
        return m68k_next(pc);
    } else {
        m68k.r[8 + e.dst_reg] = m68k_sign_extend<SIZE>(m68k_read_ea<SM, SIZE>(e.src_reg, pc));
        return m68k_next(pc);
    }
}

static m68k_step exec_moveq(const m68k_exec_entry& e, uint32_t pc) {
    // The operand sits in the table entry, so nothing is fetched and pc is already right. It is
    // widened with its sign: -1 gives 0xFFFFFFFF, which sets N and clears Z.
    uint32_t v = (uint32_t)(int32_t)e.data;
    m68k.r[e.dst_reg] = v;
    m68k_logic<4>(m68k, v);
    return m68k_next(pc);
}

// --- status register, condition codes and the user stack pointer ---

template <int SM>
static m68k_step exec_move_to_sr(const m68k_exec_entry& e, uint32_t pc) {
    // The privilege check precedes the operand read, so in user mode the source is not accessed
    // and a postincrement does not happen.
    if (!m68k.flag_s) return m68k_privilege_violation(e, pc);
    uint16_t sr = (uint16_t)m68k_read_ea<SM, 2>(e.src_reg, pc);
    // Writing the SR can exchange the active stack pointer, so a source such as (A7)+ has to be
    // read before this. The step comes from m68k_write_sr, which is given the address of the next
    // instruction.
    return m68k_write_sr(sr, pc);
}

template <int SM>
static m68k_step exec_move_to_ccr(const m68k_exec_entry& e, uint32_t pc) {
    // The operand is read as a word although only condition codes are loaded, so (A7)+ advances by
    // 2. No privilege check is needed for this form.
    m68k_split_ccr(m68k, m68k_read_ea<SM, 2>(e.src_reg, pc));
    return m68k_next(pc);
}

// Reading the SR is not privileged on the 68000, so this handler has no flag_s check, unlike the
// handlers that write it.
template <int DM>
static m68k_step exec_move_from_sr(const m68k_exec_entry& e, uint32_t pc) {
    m68k_write_ea<DM, 2>(e.dst_reg, pc, m68k_compose_sr(m68k));
    return m68k_next(pc);
}

static m68k_step exec_move_to_usp(const m68k_exec_entry& e, uint32_t pc) {
    if (!m68k.flag_s) return m68k_privilege_violation(e, pc);
    // Past the check the processor is in supervisor mode, where r[15] is the supervisor stack
    // pointer and other_sp holds the user one.
    m68k.other_sp = m68k.r[8 + e.src_reg];
    return m68k_next(pc);
}

static m68k_step exec_move_from_usp(const m68k_exec_entry& e, uint32_t pc) {
    if (!m68k.flag_s) return m68k_privilege_violation(e, pc);
    m68k.r[8 + e.dst_reg] = m68k.other_sp;
    return m68k_next(pc);
}

// --- MOVEM ---

// 4 more per register for a word transfer, 8 for a long.
template <int SIZE>
static m68k_step charge_movem(uint32_t pc, int registers) {
    // Three registers add 24 for longs or 12 for words; an empty mask adds nothing to the base
    // charge.
    return m68k_next(pc, registers * (SIZE == 4 ? 8 : 4));
}

template <int DM, int SIZE>
static m68k_step exec_movem_to_memory(const m68k_exec_entry& e, uint32_t pc) {
    // The register mask is the first word after the opcode, so it is fetched before any extension
    // words of the address.
    uint32_t mask = m68k_fetch16(pc);
    int moved = 0;
    if constexpr (DM == EA_PREDEC) {
        // Reversed mask: bit 0 is A7 ... bit 15 is D0, stored downwards; An
        // itself is stored with its value before the instruction.
        uint32_t a = m68k.r[8 + e.dst_reg];
        // With mask 0xC000 and SIZE 4, bit 14 stores D1 at An - 4 and bit 15 stores D0 at An - 8,
        // so lower-numbered registers end at lower addresses, as in the ascending form below.
        for (int i = 0; i < 16; i++) {
            if (!(mask & (1u << i))) continue;
            a -= SIZE;
            if constexpr (SIZE == 4) m68k_write32_low_first(a, m68k.r[15 - i]);
            else m68k_write<2>(a, m68k.r[15 - i]);
            moved++;
        }
        // The running address stays in a local until here; updating the register inside the loop
        // would change the value stored when An is itself in the list.
        m68k.r[8 + e.dst_reg] = a;
    } else {
        uint32_t a = m68k_ea_address<DM, SIZE>(e.dst_reg, pc);
        // Here the mask runs the other way: bit 0 is D0 and bit 15 is A7, stored upwards.
        for (int i = 0; i < 16; i++) {
            if (!(mask & (1u << i))) continue;
            m68k_write<SIZE>(a, m68k.r[i]);
            a += SIZE;
            moved++;
        }
    }
    return charge_movem<SIZE>(pc, moved);
}

template <int SM, int SIZE>
static m68k_step exec_movem_to_registers(const m68k_exec_entry& e, uint32_t pc) {
    uint32_t mask = m68k_fetch16(pc);
    uint32_t a;
    // Postincrement bypasses m68k_ea_address because the register must advance by the size of the
    // whole transfer, known only after the loop.
    if constexpr (SM == EA_POSTINC) a = m68k.r[8 + e.src_reg];
    else a = m68k_ea_address<SM, SIZE>(e.src_reg, pc);
    int moved = 0;
    for (int i = 0; i < 16; i++) {
        if (!(mask & (1u << i))) continue;
        // Word transfers are sign-extended into the full register, data registers included. Since
        // the address is kept in a local, loading the base register midway does not disturb later
        // reads.
        m68k.r[i] = m68k_sign_extend<SIZE>(m68k_read<SIZE>(a));
        a += SIZE;
        moved++;
    }
    // The final address overwrites whatever was loaded into the base register: MOVEM.L (A0)+,D0/A0
    // with A0 at 0x1000 leaves A0 at 0x1008.
    if constexpr (SM == EA_POSTINC) m68k.r[8 + e.src_reg] = a;
    return charge_movem<SIZE>(pc, moved);
}

// --- MOVEP: every other byte, highest byte first ---

template <int SIZE>
static m68k_step exec_movep_to_memory(const m68k_exec_entry& e, uint32_t pc) {
    uint32_t a = m68k_ea_address<EA_DISP, SIZE>(e.dst_reg, pc);
    uint32_t v = m68k.r[e.src_reg];
    // For a long 0x11223344 at address 0x1000, the shifts 24, 16, 8 and 0 put 0x11 at 0x1000, 0x22
    // at 0x1002, 0x33 at 0x1004 and 0x44 at 0x1006.
    for (int shift = SIZE * 8 - 8; shift >= 0; shift -= 8, a += 2) m68k_write<1>(a, v >> shift);
    return m68k_next(pc);
}

template <int SIZE>
static m68k_step exec_movep_to_register(const m68k_exec_entry& e, uint32_t pc) {
    uint32_t a = m68k_ea_address<EA_DISP, SIZE>(e.src_reg, pc);
    uint32_t v = 0;
    for (int i = 0; i < SIZE; i++, a += 2) v = v << 8 | m68k_read<1>(a);
    // The word form replaces just the low half of the data register; the flags stay as they were.
    m68k_set_dreg<SIZE>(e.dst_reg, v);
    return m68k_next(pc);
}

// --- addresses and register exchanges ---

template <int SM>
[[gnu::noinline]] static m68k_step exec_lea_general(const m68k_exec_entry& e, uint32_t pc) {
    m68k.r[8 + e.dst_reg] = m68k_ea_address<SM, 4>(e.src_reg, pc);
    return m68k_next(pc);
}

// Its words read directly when they are plain memory (m68k_internal.h).
template <int SM>
static m68k_step exec_lea(const m68k_exec_entry& e, uint32_t pc) {
    if constexpr (m68k_direct_access && m68k_direct_mode<SM>) {
        // Only the instruction's own extension words have to be plain memory, since LEA never
        // accesses the address it computes.
        if (!m68k_direct_words(pc, m68k_mode_words<SM, 4>)) [[unlikely]] return exec_lea_general<SM>(e, pc);
        m68k.r[8 + e.dst_reg] = m68k_ea_address<SM, 4, true>(e.src_reg, pc);
        return m68k_next(pc);
    } else {
        m68k.r[8 + e.dst_reg] = m68k_ea_address<SM, 4>(e.src_reg, pc);
        return m68k_next(pc);
    }
}

template <int SM>
static m68k_step exec_pea(const m68k_exec_entry& e, uint32_t pc) {
    // The address is computed before A7 moves, so an operand based on A7 uses its value from
    // before the push.
    uint32_t a = m68k_ea_address<SM, 4>(e.src_reg, pc);
    m68k.r[15] -= 4;
    m68k_write<4>(m68k.r[15], a);
    return m68k_next(pc);
}

// EXG of the registers named by the two modes (Dx,Dy / Ax,Ay / Dx,Ay).
template <int SM, int DM>
static m68k_step exec_exg(const m68k_exec_entry& e, uint32_t pc) {
    // Address registers follow the data registers in r, hence the offset of 8. The whole 32 bits
    // are exchanged and no flags change.
    uint32_t& x = m68k.r[(SM == EA_AREG ? 8 : 0) + e.src_reg];
    uint32_t& y = m68k.r[(DM == EA_AREG ? 8 : 0) + e.dst_reg];
    uint32_t t = x;
    x = y;
    y = t;
    return m68k_next(pc);
}

static m68k_step exec_swap(const m68k_exec_entry& e, uint32_t pc) {
    uint32_t v = m68k.r[e.dst_reg];
    v = v >> 16 | v << 16;
    m68k.r[e.dst_reg] = v;
    // N and Z describe the full 32-bit result: 0x12345678 becomes 0x56781234, so N is clear.
    m68k_logic<4>(m68k, v);
    return m68k_next(pc);
}

// LINK A7 pushes A7's value from before the decrement, as the 68000 does.
static m68k_step exec_link(const m68k_exec_entry& e, uint32_t pc) {
    uint32_t& an = m68k.r[8 + e.src_reg];
    uint32_t pushed = an;
    int32_t disp = (int16_t)m68k_fetch16(pc);
    m68k.r[15] -= 4;
    m68k_write<4>(m68k.r[15], pushed);
    // The frame register takes A7 after the push but before the displacement. With A7 at 0x2000
    // and a displacement of -8, the old value lands at 0x1FFC, An becomes 0x1FFC and A7 ends at
    // 0x1FF4.
    an = m68k.r[15];
    m68k.r[15] += (uint32_t)disp;
    return m68k_next(pc);
}

static m68k_step exec_unlk(const m68k_exec_entry& e, uint32_t pc) {
    uint32_t old = m68k.r[8 + e.dst_reg];
    // A7 is set before the register is loaded, so that for UNLK A7 the value read from the stack
    // is the one that remains.
    m68k.r[15] = old + 4;
    m68k.r[8 + e.dst_reg] = m68k_read<4>(old);
    return m68k_next(pc);
}

// --- CLR and Scc: written without being read ---

template <int DM, int SIZE>
static m68k_step exec_clr(const m68k_exec_entry& e, uint32_t pc) {
    m68k_write_ea<DM, SIZE>(e.dst_reg, pc, 0);
    // The result is known to be zero, so the flags are constants; X is not touched.
    m68k.flag_n = 0;
    m68k.flag_z = 1;
    m68k.flag_v = 0;
    m68k.flag_c = 0;
    return m68k_next(pc);
}

template <int DM, int COND>
static m68k_step exec_scc(const m68k_exec_entry& e, uint32_t pc) {
    bool holds = m68k_test_cond(m68k, COND);
    m68k_write_ea<DM, 1>(e.dst_reg, pc, holds ? 0xFF : 0x00);
    // The kit charges 6 for a true condition on a register (ST's base is 6).
    if constexpr (DM == EA_DREG && COND != CC_T) return m68k_next(pc, holds ? 2 : 0);
    // Memory destinations and ST add nothing to the table entry's charge.
    return m68k_next(pc);
}

// --- selection ---

m68k_handler m68k_select_move(const m68k_instr& in) {
    // Decoded fields are turned into template constants here, so the handlers do not test modes or
    // sizes while running. The SR, CCR and USP forms share OP_MOVE and must be picked out before
    // the general case.
    switch (in.op) {
    case OP_MOVE:
        if (in.dst_mode == EA_SR) return m68k_pick_mode(in.src_mode, [](auto sm) -> m68k_handler {
                return &exec_move_to_sr<decltype(sm)::value>;
            });
        if (in.dst_mode == EA_CCR) return m68k_pick_mode(in.src_mode, [](auto sm) -> m68k_handler {
                return &exec_move_to_ccr<decltype(sm)::value>;
            });
        if (in.src_mode == EA_SR) return m68k_pick_alterable(in.dst_mode, [](auto dm) -> m68k_handler {
                return &exec_move_from_sr<decltype(dm)::value>;
            });
        if (in.dst_mode == EA_USP) return &exec_move_to_usp;
        if (in.src_mode == EA_USP) return &exec_move_from_usp;
        return m68k_pick_size(in.size, [&](auto sz) {
            return m68k_pick_mode(in.src_mode, [&](auto sm) {
                return m68k_pick_alterable(in.dst_mode, [](auto dm) -> m68k_handler {
                    return &exec_move<decltype(sm)::value, decltype(dm)::value, decltype(sz)::value>;
                });
            });
        });
    case OP_MOVEA:
        return m68k_pick_size(in.size, [&](auto sz) {
            return m68k_pick_mode(in.src_mode, [](auto sm) -> m68k_handler {
                return &exec_movea<decltype(sm)::value, decltype(sz)::value>;
            });
        });
    case OP_MOVEQ: return &exec_moveq;
    case OP_MOVEM:
        // A register list as the source means a store; otherwise the list is the destination and
        // the registers are loaded.
        if (in.src_mode == EA_REGLIST) {
            return m68k_pick_size(in.size, [&](auto sz) {
                return m68k_pick_alterable(in.dst_mode, [](auto dm) -> m68k_handler {
                    return &exec_movem_to_memory<decltype(dm)::value, decltype(sz)::value>;
                });
            });
        }
        return m68k_pick_size(in.size, [&](auto sz) {
            return m68k_pick_mode(in.src_mode, [](auto sm) -> m68k_handler {
                return &exec_movem_to_registers<decltype(sm)::value, decltype(sz)::value>;
            });
        });
    case OP_MOVEP:
        if (in.size == 2) return in.src_mode == EA_DREG ? &exec_movep_to_memory<2> : &exec_movep_to_register<2>;
        return in.src_mode == EA_DREG ? &exec_movep_to_memory<4> : &exec_movep_to_register<4>;
    case OP_LEA:
        return m68k_pick_mode(in.src_mode, [](auto sm) -> m68k_handler { return &exec_lea<decltype(sm)::value>; });
    case OP_PEA:
        return m68k_pick_mode(in.src_mode, [](auto sm) -> m68k_handler { return &exec_pea<decltype(sm)::value>; });
    case OP_EXG:
        // A source in an address register implies the Ax,Ay form, so the mixed Dx,Ay form is
        // tested second.
        if (in.src_mode == EA_AREG) return &exec_exg<EA_AREG, EA_AREG>;
        if (in.dst_mode == EA_AREG) return &exec_exg<EA_DREG, EA_AREG>;
        return &exec_exg<EA_DREG, EA_DREG>;
    case OP_SWAP: return &exec_swap;
    case OP_LINK: return &exec_link;
    case OP_UNLK: return &exec_unlk;
    case OP_CLR:
        return m68k_pick_size(in.size, [&](auto sz) {
            return m68k_pick_alterable(in.dst_mode, [](auto dm) -> m68k_handler {
                return &exec_clr<decltype(dm)::value, decltype(sz)::value>;
            });
        });
    case OP_SCC:
        return m68k_pick_cond(in.cond, [&](auto cc) {
            return m68k_pick_alterable(in.dst_mode, [](auto dm) -> m68k_handler {
                return &exec_scc<decltype(dm)::value, decltype(cc)::value>;
            });
        });
    default:
        // An operation outside this group yields no handler, whereas m68k_select_flow answers its
        // default with the illegal-instruction handler.
        return nullptr;
    }
}
