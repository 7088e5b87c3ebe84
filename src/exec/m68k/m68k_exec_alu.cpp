// Interpreter handlers for arithmetic and logic: ADD, SUB, CMP, AND, OR, EOR
// in their register, memory, immediate and quick forms, the address forms,
// ADDX/SUBX, CMPM, NEG, NEGX, NOT, TST, EXT, the CCR/SR immediates, MULU,
// MULS, DIVU, DIVS and CHK.
#include <bit>

#include "exec/m68k/m68k_internal.h"

// The result of a two-operand operation on the kit's flags.
template <int OP, int SIZE>
static inline uint32_t apply(uint32_t src, uint32_t dst) {
    // Arguments go source first, destination second, which matters for SUB (destination minus
    // source). Any OP not named here falls into the EOR branch, so CMP must be handled by the
    // callers before they get here.
    if constexpr (OP == OP_ADD) return m68k_add<SIZE>(m68k, src, dst);
    else if constexpr (OP == OP_SUB) return m68k_sub<SIZE>(m68k, src, dst);
    else if constexpr (OP == OP_AND) return m68k_logic<SIZE>(m68k, src & dst);
    else if constexpr (OP == OP_OR) return m68k_logic<SIZE>(m68k, src | dst);
    else return m68k_logic<SIZE>(m68k, src ^ dst);  // OP_EOR
}

// --- <ea>,Dn and Dn,<ea> ---

template <int OP, int SIZE>
[[gnu::always_inline]] static inline m68k_step finish_ea_to_dreg(const m68k_exec_entry& e, uint32_t pc, uint32_t src) {
    // Dn is passed whole and m68k_set_dreg<SIZE> puts back only the low SIZE bytes, as byte and
    // word operations leave the rest of a data register alone. CMP changes flags only and writes
    // nothing back.
    uint32_t dst = m68k.r[e.dst_reg];
    if constexpr (OP == OP_CMP) m68k_cmp<SIZE>(m68k, src, dst);
    else m68k_set_dreg<SIZE>(e.dst_reg, apply<OP, SIZE>(src, dst));
    return m68k_next(pc);
}

// The fallback of exec_ea_to_dreg. It evaluates the source again from the start with the same pc,
// so it relies on a failed direct attempt having changed neither pc nor the address register;
// otherwise (An)+ would step twice.
template <int OP, int SM, int SIZE>
[[gnu::noinline]] static m68k_step exec_ea_to_dreg_general(const m68k_exec_entry& e, uint32_t pc) {
    uint32_t src = m68k_read_ea<SM, SIZE>(e.src_reg, pc);
    return finish_ea_to_dreg<OP, SIZE>(e, pc, src);
}

// Directly when the source's words and read are plain memory (m68k_internal.h).
template <int OP, int SM, int SIZE>
static m68k_step exec_ea_to_dreg(const m68k_exec_entry& e, uint32_t pc) {
    // Register sources take the other branch, since they have no memory access to shorten. The
    // choice is made at compile time, so each handler holds just one of the two bodies.
    if constexpr (m68k_direct_access && m68k_direct_mode<SM> && (m68k_is_memory_mode<SM> || SM == EA_IMM)) {
        uint32_t src;
        if (m68k_direct_source<SM, SIZE>(e.src_reg, pc, src)) [[likely]] return finish_ea_to_dreg<OP, SIZE>(e, pc, src);
        return exec_ea_to_dreg_general<OP, SM, SIZE>(e, pc);
    } else {
        uint32_t src = m68k_read_ea<SM, SIZE>(e.src_reg, pc);
        return finish_ea_to_dreg<OP, SIZE>(e, pc, src);
    }
}

// The m68k_rmw object works out the address in read() and write() takes none, so the two must be
// called in this order on the same object. That way -(An) or (An)+ steps the register once for the
// whole instruction.
template <int OP, int DM, int SIZE>
static m68k_step exec_dreg_to_ea(const m68k_exec_entry& e, uint32_t pc) {
    uint32_t src = m68k.r[e.src_reg];
    m68k_rmw<DM, SIZE> dst(e.dst_reg);
    uint32_t d = dst.read(pc);
    dst.write(apply<OP, SIZE>(src, d));
    return m68k_next(pc);
}

// --- immediate and quick forms ---

template <int OP, int DM, int SIZE>
[[gnu::always_inline]] static inline m68k_step immediate_body(const m68k_exec_entry& e, uint32_t pc) {
    // The immediate's words come before the destination's extension words, so this fetch must run
    // first: it moves pc on to where the destination operand begins. The register argument 0 has
    // no meaning for EA_IMM.
    uint32_t src = m68k_read_ea<EA_IMM, SIZE>(0, pc);
    if constexpr (OP == OP_CMP) {
        // CMPI only looks at its operand, so a plain read serves and no write cycle follows.
        m68k_cmp<SIZE>(m68k, src, m68k_read_ea<DM, SIZE>(e.dst_reg, pc));
    } else {
        m68k_rmw<DM, SIZE> dst(e.dst_reg);
        uint32_t d = dst.read(pc);
        dst.write(apply<OP, SIZE>(src, d));
    }
    return m68k_next(pc);
}

// Restarts from the first immediate word, so exec_immediate must hand it the pc it was called
// with.
template <int OP, int DM, int SIZE>
[[gnu::noinline]] static m68k_step exec_immediate_general(const m68k_exec_entry& e, uint32_t pc) {
    return immediate_body<OP, DM, SIZE>(e, pc);
}

// Directly (m68k_internal.h) on a data register, and for CMPI also when the
// compared operand is a direct read.
template <int OP, int DM, int SIZE>
static m68k_step exec_immediate(const m68k_exec_entry& e, uint32_t pc) {
    // A memory destination of the writing operations stays with immediate_body, because the direct
    // path covers reads only.
    constexpr bool direct_destination = DM == EA_DREG || (OP == OP_CMP && m68k_direct_mode<DM>);
    if constexpr (m68k_direct_access && direct_destination) {
        // `at` is a working copy. The immediate may be fetched and `at` advanced before the
        // destination read fails; pc still points at the immediate then, and the general handler
        // can fetch it again. On success it is `at`, not pc, that is past all the words.
        uint32_t at = pc, src, d;
        if (!m68k_direct_source<EA_IMM, SIZE>(0, at, src) || !m68k_direct_source<DM, SIZE>(e.dst_reg, at, d))
            [[unlikely]] return exec_immediate_general<OP, DM, SIZE>(e, pc);
        if constexpr (OP == OP_CMP) m68k_cmp<SIZE>(m68k, src, d);
        else m68k_set_dreg<SIZE>(e.dst_reg, apply<OP, SIZE>(src, d));
        return m68k_next(at);
    } else {
        return immediate_body<OP, DM, SIZE>(e, pc);
    }
}

template <int OP, int DM, int SIZE>
static m68k_step exec_quick(const m68k_exec_entry& e, uint32_t pc) {
    // The operand comes from the record, so pc moves only by the destination's extension words.
    uint32_t src = (uint32_t)e.data;
    if constexpr (DM == EA_AREG) {
        // On an address register: all 32 bits, no flags, whatever the size.
        if constexpr (OP == OP_ADD) m68k.r[8 + e.dst_reg] += src;
        else m68k.r[8 + e.dst_reg] -= src;
    } else {
        m68k_rmw<DM, SIZE> dst(e.dst_reg);
        uint32_t d = dst.read(pc);
        dst.write(apply<OP, SIZE>(src, d));
    }
    return m68k_next(pc);
}

// ANDI, ORI, EORI to CCR: the five condition codes only.
template <int OP>
static m68k_step exec_immediate_to_ccr(const m68k_exec_entry&, uint32_t pc) {
    // The immediate is a full word in the instruction stream, but only its low byte counts.
    uint32_t imm = m68k_fetch16(pc) & 0xFF;
    uint32_t ccr = m68k_compose_ccr(m68k);
    if constexpr (OP == OP_AND) ccr &= imm;
    else if constexpr (OP == OP_OR) ccr |= imm;
    else ccr ^= imm;
    // The flags live as separate fields, so they are packed, changed as one value and unpacked
    // again. ANDI #$FE clears C (bit 0) and keeps the other four.
    m68k_split_ccr(m68k, ccr);
    return m68k_next(pc);
}

template <int OP>
static m68k_step exec_immediate_to_sr(const m68k_exec_entry& e, uint32_t pc) {
    // The privilege test comes before the immediate is fetched, so in user mode neither the status
    // register nor pc has changed when the exception is raised.
    if (!m68k.flag_s) return m68k_privilege_violation(e, pc);
    uint32_t imm = m68k_fetch16(pc);
    uint32_t sr = m68k_compose_sr(m68k);
    if constexpr (OP == OP_AND) sr &= imm;
    else if constexpr (OP == OP_OR) sr |= imm;
    else sr ^= imm;
    // The step comes from m68k_write_sr instead of m68k_next, because a new SR can do more than
    // change flags: ANDI #$DFFF clears S and leaves supervisor mode, and ORI #$0700 raises the
    // interrupt mask to 7.
    return m68k_write_sr((uint16_t)sr, pc);
}

// --- address register destinations: ADDA, SUBA, CMPA ---

template <int OP, int SIZE>
[[gnu::always_inline]] static inline m68k_step finish_address(const m68k_exec_entry& e, uint32_t pc, uint32_t value) {
    // A word source is extended to 32 bits before use, so ADDA.W #$FFFF lowers the register by 1.
    uint32_t src = m68k_sign_extend<SIZE>(value);
    // Registers 8-15 of the array are A0-A7. This is read after the source operand has been
    // evaluated, so ADDA.L (A0)+,A0 adds to the stepped register: with A0 = $1000 and the long 8
    // stored there, A0 ends as $100C.
    uint32_t& an = m68k.r[8 + e.dst_reg];
    if constexpr (OP == OP_ADDA) an += src;
    else if constexpr (OP == OP_SUBA) an -= src;
    else m68k_cmp<4>(m68k, src, an);
    return m68k_next(pc);
}

// The fallback of exec_address, under the same rule as exec_ea_to_dreg_general: the failed direct
// attempt must have left pc and the address register as they were.
template <int OP, int SM, int SIZE>
[[gnu::noinline]] static m68k_step exec_address_general(const m68k_exec_entry& e, uint32_t pc) {
    uint32_t value = m68k_read_ea<SM, SIZE>(e.src_reg, pc);
    return finish_address<OP, SIZE>(e, pc, value);
}

template <int OP, int SM, int SIZE>
static m68k_step exec_address(const m68k_exec_entry& e, uint32_t pc) {
    if constexpr (m68k_direct_access && m68k_direct_mode<SM> && (m68k_is_memory_mode<SM> || SM == EA_IMM)) {
        uint32_t value;
        if (m68k_direct_source<SM, SIZE>(e.src_reg, pc, value)) [[likely]] return finish_address<OP, SIZE>(e, pc, value);
        return exec_address_general<OP, SM, SIZE>(e, pc);
    } else {
        uint32_t value = m68k_read_ea<SM, SIZE>(e.src_reg, pc);
        return finish_address<OP, SIZE>(e, pc, value);
    }
}

// --- ADDX, SUBX, CMPM ---

template <int OP, int SIZE>
static uint32_t apply_extended(uint32_t src, uint32_t dst) {
    // ADDX and SUBX take the X flag as a third input, and on the 68000 a zero result leaves Z as
    // it was, so a chain of them can test a long number as a whole. The plain ADD and SUB helpers
    // cannot stand in for them.
    if constexpr (OP == OP_ADDX) return m68k_addx<SIZE>(m68k, src, dst);
    else return m68k_subx<SIZE>(m68k, src, dst);
}

template <int OP, int SIZE>
static m68k_step exec_extended_registers(const m68k_exec_entry& e, uint32_t pc) {
    m68k_set_dreg<SIZE>(e.dst_reg, apply_extended<OP, SIZE>(m68k.r[e.src_reg], m68k.r[e.dst_reg]));
    return m68k_next(pc);
}

// -(Ay),-(Ax): the source is read first, then the destination, then written.
template <int OP, int SIZE>
static m68k_step exec_extended_memory(const m68k_exec_entry& e, uint32_t pc) {
    // Each predecrement takes effect as its address is computed, so the order shows when both
    // registers are the same. With A0 = $1008 and long size, the source is read at $1004 and the
    // destination at $1000.
    uint32_t src = m68k_read<SIZE>(m68k_ea_address<EA_PREDEC, SIZE>(e.src_reg, pc));
    // The address is kept for the write; computing it again would decrement the register a second
    // time.
    uint32_t a = m68k_ea_address<EA_PREDEC, SIZE>(e.dst_reg, pc);
    uint32_t dst = m68k_read<SIZE>(a);
    m68k_write<SIZE>(a, apply_extended<OP, SIZE>(src, dst));
    return m68k_next(pc);
}

template <int SIZE>
static m68k_step exec_cmpm(const m68k_exec_entry& e, uint32_t pc) {
    // Two separate statements fix the order of the reads. For CMPM.W (A0)+,(A0)+ with A0 = $1000,
    // the source comes from $1000, the destination from $1002, and A0 ends at $1004.
    uint32_t src = m68k_read_ea<EA_POSTINC, SIZE>(e.src_reg, pc);
    uint32_t dst = m68k_read_ea<EA_POSTINC, SIZE>(e.dst_reg, pc);
    m68k_cmp<SIZE>(m68k, src, dst);
    return m68k_next(pc);
}

// --- one-operand instructions ---

template <int OP, int DM, int SIZE>
static m68k_step exec_unary(const m68k_exec_entry& e, uint32_t pc) {
    // The single operand is in the destination fields of the record, and the same read-then-write
    // order as in exec_dreg_to_ea applies.
    m68k_rmw<DM, SIZE> dst(e.dst_reg);
    uint32_t d = dst.read(pc);
    uint32_t res;
    if constexpr (OP == OP_NEG) res = m68k_neg<SIZE>(m68k, d);
    else if constexpr (OP == OP_NEGX) res = m68k_negx<SIZE>(m68k, d);
    else res = m68k_logic<SIZE>(m68k, ~d);  // OP_NOT
    dst.write(res);
    return m68k_next(pc);
}

template <int DM, int SIZE>
static m68k_step exec_tst(const m68k_exec_entry& e, uint32_t pc) {
    // Called for its flags only; the result is dropped and nothing is written back.
    m68k_logic<SIZE>(m68k, m68k_read_ea<DM, SIZE>(e.dst_reg, pc));
    return m68k_next(pc);
}

template <int SIZE>
static m68k_step exec_ext(const m68k_exec_entry& e, uint32_t pc) {
    uint32_t v = m68k.r[e.dst_reg];
    // SIZE is the width of the result, not of the input: EXT.W widens a byte, EXT.L a word. With
    // $12345680 in the register, EXT.W leaves $1234FF80, its upper half untouched, and EXT.L gives
    // $00005680.
    if constexpr (SIZE == 2) v = (uint32_t)(int32_t)(int8_t)v;
    else v = (uint32_t)(int32_t)(int16_t)v;
    m68k_set_dreg<SIZE>(e.dst_reg, v);
    m68k_logic<SIZE>(m68k, v);
    return m68k_next(pc);
}

// --- multiply and divide ---

// MULU adds 2 per 1 bit of the source word; MULS 2 per change between
// neighbouring bits of the source word with a 0 appended below bit 0.
template <int OP, int SM>
static m68k_step exec_multiply(const m68k_exec_entry& e, uint32_t pc) {
    // The bit counts below use src without a cast, so they need the upper 16 bits of a word read
    // to be zero.
    uint32_t src = m68k_read_ea<SM, 2>(e.src_reg, pc);
    uint32_t& dn = m68k.r[e.dst_reg];
    if constexpr (OP == OP_MULU) {
        dn = m68k_mulu(m68k, (uint16_t)src, (uint16_t)dn);
        // A source of $00FF has eight 1 bits and adds 16.
        return m68k_next(pc, 2 * std::popcount(src));
    } else {
        dn = m68k_muls(m68k, (uint16_t)src, (uint16_t)dn);
        // Bit i of the XOR is set where bits i and i-1 of the source differ, with 0 standing below
        // bit 0; the mask drops the stray bit 16 left by the shift. $00FF ^ $01FE = $0101, two
        // changes, adds 4, and $FFFF has just one change and adds 2.
        return m68k_next(pc, 2 * std::popcount((src ^ (src << 1)) & 0xFFFF));
    }
}

template <int OP, int SM>
static m68k_step exec_divide(const m68k_exec_entry& e, uint32_t pc) {
    uint32_t src = m68k_read_ea<SM, 2>(e.src_reg, pc);
    // Tested after the operand read, so pc is past the extension words and any (An)+ or -(An) step
    // has been made, but before the division, so Dn keeps its value.
    if (src == 0) return m68k_instruction_exception(e, VECTOR_ZERO_DIVIDE, pc, CYCLES_ZERO_DIVIDE);
    uint32_t& dn = m68k.r[e.dst_reg];
    // Dn supplies the full 32-bit dividend and receives the remainder in its high word and the
    // quotient in its low word: 17 / 5 gives $00020003. The result is stored without a test, so on
    // quotient overflow the helper has to return the dividend itself for Dn to stay unchanged.
    if constexpr (OP == OP_DIVU) dn = m68k_divu(m68k, dn, (uint16_t)src);
    else dn = m68k_divs(m68k, dn, (uint16_t)src);
    return m68k_next(pc);
}

// CHK: Z from the register, V = C = 0 always; N only when it traps.
template <int SM>
static m68k_step exec_chk(const m68k_exec_entry& e, uint32_t pc) {
    // Both sides are signed words; the upper half of Dn plays no part.
    int32_t bound = (int16_t)m68k_read_ea<SM, 2>(e.src_reg, pc);
    int32_t dn = (int16_t)m68k.r[e.dst_reg];
    m68k.flag_z = dn == 0;
    m68k.flag_v = 0;
    m68k.flag_c = 0;
    // The bound itself is allowed: with bound 10, a value of 10 passes, 11 traps with N clear and
    // -1 traps with N set. The flags are written before the exception is raised so that the
    // stacked status register holds them.
    if (dn < 0 || dn > bound) {
        m68k.flag_n = dn < 0;
        return m68k_instruction_exception(e, VECTOR_CHK, pc, CYCLES_CHK_TRAP);
    }
    return m68k_next(pc);
}

// --- selection ---

template <int OP>
static m68k_handler select_two_operand(const m68k_instr& in) {
    if (in.dst_mode == EA_DREG) {  // <ea>,Dn (EOR Dn,Dy lands here too)
        // The pick helpers call the lambda with an object whose type carries the value, which
        // turns the record's runtime size and mode into template arguments. Each combination thus
        // has its own handler, with no mode tests left when it runs.
        return m68k_pick_size(in.size, [&](auto sz) {
            return m68k_pick_mode(in.src_mode, [](auto sm) -> m68k_handler {
                return &exec_ea_to_dreg<OP, decltype(sm)::value, decltype(sz)::value>;
            });
        });
    }
    if constexpr (OP == OP_CMP) {
        // CMP has no form that writes to memory. Branching at compile time also keeps
        // exec_dreg_to_ea from being built for CMP, which apply would carry out as EOR.
        return nullptr;
    } else {
        return m68k_pick_size(in.size, [&](auto sz) {
            return m68k_pick_alterable(in.dst_mode, [](auto dm) -> m68k_handler {
                return &exec_dreg_to_ea<OP, decltype(dm)::value, decltype(sz)::value>;
            });
        });
    }
}

template <int OP>
static m68k_handler select_immediate(const m68k_instr& in) {
    // The handlers know the plain operations only, so ADDI becomes OP_ADD here; passing OP itself
    // on would end in the EOR branch of apply.
    constexpr int op = m68k_base_operation(OP);
    // Only ANDI, ORI and EORI have CCR and SR forms. These destinations are picked off first
    // because they have handlers of their own and are not effective addresses.
    if constexpr (OP != OP_CMPI && OP != OP_ADDI && OP != OP_SUBI) {
        if (in.dst_mode == EA_CCR) return &exec_immediate_to_ccr<op>;
        if (in.dst_mode == EA_SR) return &exec_immediate_to_sr<op>;
    }
    return m68k_pick_size(in.size, [&](auto sz) {
        return m68k_pick_alterable(in.dst_mode, [](auto dm) -> m68k_handler {
            return &exec_immediate<op, decltype(dm)::value, decltype(sz)::value>;
        });
    });
}

template <int OP>
static m68k_handler select_quick(const m68k_instr& in) {
    return m68k_pick_size(in.size, [&](auto sz) {
        return m68k_pick_alterable(in.dst_mode, [](auto dm) -> m68k_handler {
            return &exec_quick<m68k_base_operation(OP), decltype(dm)::value, decltype(sz)::value>;
        });
    });
}

template <int OP>
static m68k_handler select_address(const m68k_instr& in) {
    // The destination is an address register in every case, so only size and source mode select
    // the handler.
    return m68k_pick_size(in.size, [&](auto sz) {
        return m68k_pick_mode(in.src_mode, [](auto sm) -> m68k_handler {
            return &exec_address<OP, decltype(sm)::value, decltype(sz)::value>;
        });
    });
}

template <int OP>
static m68k_handler select_extended(const m68k_instr& in) {
    // Both operands are of the same kind, two data registers or two predecremented addresses, so
    // the source mode alone tells the forms apart.
    bool memory = in.src_mode == EA_PREDEC;
    return m68k_pick_size(in.size, [&](auto sz) -> m68k_handler {
        if (memory) return &exec_extended_memory<OP, decltype(sz)::value>;
        return &exec_extended_registers<OP, decltype(sz)::value>;
    });
}

template <int OP>
static m68k_handler select_unary(const m68k_instr& in) {
    return m68k_pick_size(in.size, [&](auto sz) {
        return m68k_pick_alterable(in.dst_mode, [](auto dm) -> m68k_handler {
            return &exec_unary<OP, decltype(dm)::value, decltype(sz)::value>;
        });
    });
}

// Maps a decoded record to its handler. A null result means that this group has no handler for the
// record, so the caller must test for it before making a call.
m68k_handler m68k_select_alu(const m68k_instr& in) {
    switch (in.op) {
    case OP_ADD: return select_two_operand<OP_ADD>(in);
    case OP_SUB: return select_two_operand<OP_SUB>(in);
    case OP_CMP: return select_two_operand<OP_CMP>(in);
    case OP_AND: return select_two_operand<OP_AND>(in);
    case OP_OR: return select_two_operand<OP_OR>(in);
    case OP_EOR: return select_two_operand<OP_EOR>(in);
    case OP_ADDI: return select_immediate<OP_ADDI>(in);
    case OP_SUBI: return select_immediate<OP_SUBI>(in);
    case OP_CMPI: return select_immediate<OP_CMPI>(in);
    case OP_ANDI: return select_immediate<OP_ANDI>(in);
    case OP_ORI: return select_immediate<OP_ORI>(in);
    case OP_EORI: return select_immediate<OP_EORI>(in);
    case OP_ADDQ: return select_quick<OP_ADDQ>(in);
    case OP_SUBQ: return select_quick<OP_SUBQ>(in);
    case OP_ADDA: return select_address<OP_ADDA>(in);
    case OP_SUBA: return select_address<OP_SUBA>(in);
    case OP_CMPA: return select_address<OP_CMPA>(in);
    case OP_ADDX: return select_extended<OP_ADDX>(in);
    case OP_SUBX: return select_extended<OP_SUBX>(in);
    case OP_CMPM:
        return m68k_pick_size(in.size, [](auto sz) -> m68k_handler { return &exec_cmpm<decltype(sz)::value>; });
    case OP_NEG: return select_unary<OP_NEG>(in);
    case OP_NEGX: return select_unary<OP_NEGX>(in);
    case OP_NOT: return select_unary<OP_NOT>(in);
    case OP_TST:
        // TST keeps its operand in the destination fields, like the other one-operand
        // instructions, although it never writes it.
        return m68k_pick_size(in.size, [&](auto sz) {
            return m68k_pick_alterable(in.dst_mode, [](auto dm) -> m68k_handler {
                return &exec_tst<decltype(dm)::value, decltype(sz)::value>;
            });
        });
    // Any size other than 2 is taken as long.
    case OP_EXT: return in.size == 2 ? &exec_ext<2> : &exec_ext<4>;
    // Multiply, divide and CHK work on a word source only, so from here on the source mode is the
    // one thing left to pick.
    case OP_MULU:
        return m68k_pick_mode(in.src_mode, [](auto sm) -> m68k_handler {
            return &exec_multiply<OP_MULU, decltype(sm)::value>;
        });
    case OP_MULS:
        return m68k_pick_mode(in.src_mode, [](auto sm) -> m68k_handler {
            return &exec_multiply<OP_MULS, decltype(sm)::value>;
        });
    case OP_DIVU:
        return m68k_pick_mode(in.src_mode, [](auto sm) -> m68k_handler {
            return &exec_divide<OP_DIVU, decltype(sm)::value>;
        });
    case OP_DIVS:
        return m68k_pick_mode(in.src_mode, [](auto sm) -> m68k_handler {
            return &exec_divide<OP_DIVS, decltype(sm)::value>;
        });
    case OP_CHK:
        return m68k_pick_mode(in.src_mode, [](auto sm) -> m68k_handler { return &exec_chk<decltype(sm)::value>; });
    default:
        return nullptr;
    }
}
