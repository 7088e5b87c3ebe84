// Interpreter handlers for program flow: branches, DBcc, jumps, calls and
// returns, TRAP, TRAPV, STOP, RESET, NOP and the words that raise an
// exception of their own (ILLEGAL, undefined, line A, line F).
#include "exec/m68k/m68k_internal.h"

// Bcc charges: 10 taken (the base charge); not taken 8 with a byte
// displacement, 12 with a word.
constexpr int CYCLES_BRANCH_NOT_TAKEN_BYTE_EXTRA = -2;
constexpr int CYCLES_BRANCH_NOT_TAKEN_WORD_EXTRA = 2;
// DBcc charges: 12 when the condition holds (the record's base charge); 10
// when it branches, which is the table entry's charge (the usual outcome in
// a loop costs nothing beyond it); 14 when the counter expires.
constexpr int CYCLES_DBCC_TRUE_EXTRA = CYCLES_DBCC_BRANCH_SAVING;
constexpr int CYCLES_DBCC_EXPIRED_EXTRA = CYCLES_DBCC_BRANCH_SAVING + 2;

static void push32(uint32_t value) {
    m68k.r[15] -= 4;
    m68k_write<4>(m68k.r[15], value);
}

static uint32_t pop32() {
    uint32_t v = m68k_read<4>(m68k.r[15]);
    m68k.r[15] += 4;
    return v;
}

// --- branches: the displacement counts from the address after the opcode ---

template <int OP, int COND>
static m68k_step exec_branch8(const m68k_exec_entry& e, uint32_t pc) {
    uint32_t target = pc + (uint32_t)(int32_t)e.data;
    if constexpr (OP == OP_BSR) {
        push32(pc);
        return m68k_next(target);
    } else if constexpr (OP == OP_BRA) {
        return m68k_next(target);
    } else {
        if (m68k_test_cond(m68k, COND)) return m68k_next(target);
        return m68k_next(pc, CYCLES_BRANCH_NOT_TAKEN_BYTE_EXTRA);
    }
}

// The taken branch; DIRECT when its displacement was found direct.
template <int OP, bool DIRECT>
[[gnu::always_inline]] static inline m68k_step take_branch16(uint32_t pc) {
    uint32_t base = pc;
    uint32_t target = base + (uint32_t)(int32_t)(int16_t)m68k_fetch16<DIRECT>(pc);
    if constexpr (OP == OP_BSR) push32(pc);
    return m68k_next(target);
}

template <int OP>
[[gnu::noinline]] static m68k_step take_branch16_general(uint32_t pc) {
    return take_branch16<OP, false>(pc);
}

// The displacement read directly when it is plain memory (m68k_internal.h).
template <int OP, int COND>
static m68k_step exec_branch16(const m68k_exec_entry&, uint32_t pc) {
    if constexpr (OP == OP_BCC) {
        if (!m68k_test_cond(m68k, COND)) return m68k_next(pc + 2, CYCLES_BRANCH_NOT_TAKEN_WORD_EXTRA);
    }
    if constexpr (m68k_direct_access) {
        if (!m68k_direct_words(pc, 1)) [[unlikely]] return take_branch16_general<OP>(pc);
        return take_branch16<OP, true>(pc);
    } else {
        return take_branch16<OP, false>(pc);
    }
}

template <int COND>
static m68k_step exec_dbcc(const m68k_exec_entry& e, uint32_t pc) {
    if (m68k_test_cond(m68k, COND)) return m68k_next(pc + 2, CYCLES_DBCC_TRUE_EXTRA);
    // The counter is the register's low word: read and written as a word.
    uint16_t count = (uint16_t)(m68k_dreg_low16(e.src_reg) - 1);
    m68k_set_dreg<2>(e.src_reg, count);
    if (count == 0xFFFF) return m68k_next(pc + 2, CYCLES_DBCC_EXPIRED_EXTRA);
    uint32_t base = pc;
    return m68k_next(base + (uint32_t)(int32_t)(int16_t)m68k_fetch16(pc));
}

// --- jumps, calls, returns ---

template <int SM>
static m68k_step exec_jmp(const m68k_exec_entry& e, uint32_t pc) {
    return m68k_next(m68k_ea_address<SM, 4>(e.src_reg, pc));
}

template <int SM>
static m68k_step exec_jsr(const m68k_exec_entry& e, uint32_t pc) {
    uint32_t target = m68k_ea_address<SM, 4>(e.src_reg, pc);
    push32(pc);
    return m68k_next(target);
}

static m68k_step exec_rts(const m68k_exec_entry&, uint32_t) { return m68k_next(pop32()); }

static m68k_step exec_rtr(const m68k_exec_entry&, uint32_t) {
    uint32_t ccr = m68k_read<2>(m68k.r[15]);
    m68k.r[15] += 2;
    uint32_t pc = pop32();
    m68k_split_ccr(m68k, ccr);
    return m68k_next(pc);
}

// Both words come from the stack that is active before the SR is written.
static m68k_step exec_rte(const m68k_exec_entry& e, uint32_t pc) {
    if (!m68k.flag_s) return m68k_privilege_violation(e, pc);
    uint32_t sr = m68k_read<2>(m68k.r[15]);
    m68k.r[15] += 2;
    uint32_t target = pop32();
    return m68k_write_sr((uint16_t)sr, target);
}

// --- traps and the processor's own state ---

static m68k_step exec_trap(const m68k_exec_entry& e, uint32_t pc) {
    return m68k_instruction_exception(e, VECTOR_TRAP_BASE + e.data, pc, CYCLES_EXCEPTION);
}

static m68k_step exec_trapv(const m68k_exec_entry& e, uint32_t pc) {
    if (m68k.flag_v) return m68k_instruction_exception(e, VECTOR_TRAPV, pc, CYCLES_EXCEPTION);
    return m68k_next(pc);
}

static m68k_step exec_nop(const m68k_exec_entry&, uint32_t pc) { return m68k_next(pc); }

// STOP loads the SR and waits; an interrupt the new mask lets through is
// taken at once, otherwise the execute ends here.
static m68k_step exec_stop(const m68k_exec_entry& e, uint32_t pc) {
    if (!m68k.flag_s) return m68k_privilege_violation(e, pc);
    uint16_t sr = (uint16_t)m68k_fetch16(pc);
    m68k.stopped = 1;
    m68k_step step = m68k_write_sr(sr, pc);
    if (m68k.stopped) m68k_end_slice();
    return step;
}

// RESET drives the reset line of the other chips; nothing outside the kit
// listens to it here.
static m68k_step exec_reset(const m68k_exec_entry& e, uint32_t pc) {
    if (!m68k.flag_s) return m68k_privilege_violation(e, pc);
    return m68k_next(pc);
}

// --- words that raise their own exception, with the word's address ---

template <int VECTOR>
static m68k_step exec_exception_word(const m68k_exec_entry& e, uint32_t pc) {
    return m68k_instruction_exception(e, VECTOR, pc - 2, CYCLES_EXCEPTION);
}

// --- selection ---

template <int OP>
static m68k_handler select_branch(const m68k_instr& in) {
    bool byte_displacement = in.src_mode == EA_REL8;
    return m68k_pick_cond(in.cond, [&](auto cc) -> m68k_handler {
        if (byte_displacement) return &exec_branch8<OP, decltype(cc)::value>;
        return &exec_branch16<OP, decltype(cc)::value>;
    });
}

m68k_handler m68k_select_flow(const m68k_instr& in) {
    switch (in.op) {
    case OP_BRA: return select_branch<OP_BRA>(in);
    case OP_BSR: return select_branch<OP_BSR>(in);
    case OP_BCC: return select_branch<OP_BCC>(in);
    case OP_DBCC:
        return m68k_pick_cond(in.cond, [](auto cc) -> m68k_handler { return &exec_dbcc<decltype(cc)::value>; });
    case OP_JMP: return m68k_pick_mode(in.src_mode, [](auto sm) -> m68k_handler { return &exec_jmp<decltype(sm)::value>; });
    case OP_JSR: return m68k_pick_mode(in.src_mode, [](auto sm) -> m68k_handler { return &exec_jsr<decltype(sm)::value>; });
    case OP_RTS: return &exec_rts;
    case OP_RTR: return &exec_rtr;
    case OP_RTE: return &exec_rte;
    case OP_TRAP: return &exec_trap;
    case OP_TRAPV: return &exec_trapv;
    case OP_NOP: return &exec_nop;
    case OP_STOP: return &exec_stop;
    case OP_RESET: return &exec_reset;
    case OP_LINEA: return &exec_exception_word<VECTOR_LINE_A>;
    case OP_LINEF: return &exec_exception_word<VECTOR_LINE_F>;
    default: return &exec_exception_word<VECTOR_ILLEGAL>;  // ILLEGAL and every undefined word
    }
}
