// The interpreter kit's core: its registers, the handler table built from the
// decoder's records, the execute loop, interrupts, exceptions and SR writes,
// and the operations the system calls.
#include <cstring>

#include "exec/m68k/m68k_internal.h"

// --- state ---

m68k_registers m68k;                          // the kit's processor state
// The handler of every opcode word, at the index of the word's bytes swapped:
// the fetch reads a big-endian word, and indexing by the swapped value lets the
// compiler drop both swaps on a little-endian host.
static m68k_exec_entry exec_table[65536];
static bool exec_table_built;                 // interp_init has filled the table

// --- exceptions and interrupts ---

uint32_t m68k_exception(int vector, uint32_t pushed_pc) {
    uint16_t old = m68k_compose_sr(m68k);
    m68k_enter_supervisor(m68k, m68k.r[15]);
    // Same order as the system's own exception entry: the PC (high word,
    // then low word), then the SR, then the vector.
    m68k.r[15] -= 4;
    m68k_write<4>(m68k.r[15], pushed_pc);
    m68k.r[15] -= 2;
    m68k_write<2>(m68k.r[15], old);
    m68k.pc = m68k_read<4>((uint32_t)vector * 4);
    return m68k.pc;
}

m68k_step m68k_instruction_exception(const m68k_exec_entry& e, int vector, uint32_t pushed_pc, int cost) {
    return m68k_next(m68k_exception(vector, pushed_pc), cost - e.cycles);
}

// Takes the requested interrupt when its level is above the mask, with `pc`
// as the address to return to; m68k.pc is then the handler's address.
static bool check_interrupt(uint32_t pc) {
    int level = m68k.irq_level;
    if (level <= m68k.int_mask) return false;
    m68k.stopped = 0;
    m68k_exception(VECTOR_AUTOVECTOR_BASE + level, pc);
    m68k.int_mask = (uint8_t)level;
    return true;
}

m68k_step m68k_write_sr(uint16_t sr, uint32_t pc) {
    m68k_write_sr_exchanging(m68k, m68k.r[15], sr);
    if (check_interrupt(pc)) return m68k_next(m68k.pc, CYCLES_INTERRUPT);
    return m68k_next(pc);
}

// Far enough below any count that the extra charges of the current
// instruction cannot bring the limit back within reach.
constexpr int SLICE_ENDED_LIMIT = -(1 << 30);

void m68k_write32_low_first_callbacks(uint32_t address, uint32_t value) {
    interp_write16((address + 2) & M68K_ADDRESS_MASK, value & 0xFFFF);
    interp_write16(address & M68K_ADDRESS_MASK, value >> 16);
}

void m68k_end_slice() { m68k.cycle_limit = SLICE_ENDED_LIMIT; }

// --- handler table ---

static m68k_handler select_handler(const m68k_instr& in) {
    if (m68k_handler h = m68k_select_move(in)) return h;
    if (m68k_handler h = m68k_select_alu(in)) return h;
    if (m68k_handler h = m68k_select_shift_bit(in)) return h;
    return m68k_select_flow(in);
}

static bool is_shift(int op) {
    return op == OP_ASL || op == OP_ASR || op == OP_LSL || op == OP_LSR || op == OP_ROXL || op == OP_ROXR ||
           op == OP_ROL || op == OP_ROR;
}

// The charge a table entry holds: the record's base charge, with the constant
// 2 per step of a shift by an immediate count; for DBcc the charge of a taken
// branch, 2 below the base (the handlers add what the other outcomes cost).
static int entry_cycles(const m68k_instr& in) {
    if (is_shift(in.op) && in.src_mode == EA_QUICK) return in.cycles + 2 * in.data;
    if (in.op == OP_DBCC) return in.cycles - CYCLES_DBCC_BRANCH_SAVING;
    return in.cycles;
}

static uint16_t table_index(uint32_t opcode) { return __builtin_bswap16((uint16_t)opcode); }

static void build_exec_table() {
    for (uint32_t w = 0; w < 65536; w++) {
        const m68k_instr& in = m68k_decode((uint16_t)w);
        m68k_exec_entry& e = exec_table[table_index(w)];
        e.handler = select_handler(in);
        e.cycles = (uint8_t)entry_cycles(in);
        e.src_reg = in.src_reg;
        e.dst_reg = in.dst_reg;
        e.data = in.data;
        e.cond = in.cond;
    }
    exec_table_built = true;
}

const m68k_exec_entry& m68k_exec_entry_for(uint16_t opcode) { return exec_table[table_index(opcode)]; }

// --- the operations the system calls ---

void interp_init() {
    if (!exec_table_built) build_exec_table();
    memset(&m68k, 0, sizeof m68k);
    m68k.flag_s = 1;
    m68k.int_mask = 7;
}

void interp_set_cpu_type(int) {
    // Only the 68000 exists here: 24-bit bus and 68000 timing always.
}

void interp_set_reg(int reg, uint32_t value) {
    switch (reg) {
    case INTERP_REG_PC: m68k.pc = value; break;
    case INTERP_REG_SR: m68k_split_sr(m68k, value); break;
    case INTERP_REG_USP:  // A7 itself in user state
        if (m68k.flag_s) m68k.other_sp = value;
        else m68k.r[15] = value;
        break;
    case INTERP_REG_SSP:  // A7 itself in supervisor state
        if (m68k.flag_s) m68k.r[15] = value;
        else m68k.other_sp = value;
        break;
    default:
        if (reg >= INTERP_REG_D0 && reg < INTERP_REG_D0 + 16) m68k.r[reg] = value;
        break;
    }
}

uint32_t interp_get_reg(int reg) {
    switch (reg) {
    case INTERP_REG_PC: return m68k.pc;
    case INTERP_REG_SR: return m68k_compose_sr(m68k);
    case INTERP_REG_USP: return m68k.flag_s ? m68k.other_sp : m68k.r[15];
    case INTERP_REG_SSP: return m68k.flag_s ? m68k.r[15] : m68k.other_sp;
    default:
        if (reg >= INTERP_REG_D0 && reg < INTERP_REG_D0 + 16) return m68k.r[reg];
        return 0;
    }
}

void interp_set_irq(int level) { m68k.irq_level = level & 7; }

void interp_end_timeslice() { m68k_end_slice(); }

void interp_clear_stopped() { m68k.stopped = 0; }
void interp_set_stopped() { m68k.stopped = 1; }
int interp_is_stopped() { return m68k.stopped ? 1 : 0; }

// Runs whole instructions until at least `cycles` are used, one at least;
// returns the cycles used. An interrupt above the mask is taken first (44
// cycles, counted in); a processor that stays stopped lets the whole budget
// pass. interp_end_timeslice and STOP end the run after the current
// instruction.
int interp_execute(int cycles) {
    m68k.cycle_limit = cycles;
    m68k.extra_cycles = 0;
    int used = 0;  // base charges (and the interrupt); the extra charges lower the limit
    if (check_interrupt(m68k.pc)) used = CYCLES_INTERRUPT;
    if (m68k.stopped) return cycles;  // waits out the whole budget
    uint32_t pc = m68k.pc;
    do {
        const m68k_exec_entry& e = exec_table[table_index(m68k_fetch16(pc))];
        int base_cycles = e.cycles;  // read before the call, so that only the count stays live across it
        pc = e.handler(e, pc);
        used += base_cycles;
    } while (used < m68k.cycle_limit);
    m68k.pc = pc;
    return used + m68k.extra_cycles;
}
