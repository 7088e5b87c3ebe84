// The dispatcher: runs the 68000 up to a target cycle. Each step delivers a
// pending interrupt, then calls the recompiled routine listed for the PC or,
// where there is none, interprets until control reaches one.
#include <cstdio>
#include <cstdlib>

#include "exec/cpu.h"
#include "exec/exec.h"
#include "exec/exec_internal.h"
#include "exec/m68k/m68k.h"

constexpr int64_t INTERP_ONLY_SLICE = 100000;  // cycles per interpreter call in interpreter-only runs
constexpr int64_t INTERRUPT_ENTRY_CYCLES = 44;
constexpr uint32_t AUTOVECTOR_BASE = 0x60;     // level L jumps through $60 + 4 x L
constexpr uint32_t MISS_JUMP_DISTANCE = 10;    // forward steps up to this many bytes are straight-line code

int interp_only;  // the whole run is interpreted
int verify_mode;  // every native call goes through verify_block
int interp_live;  // the kit holds the processor state (between the bridge's two copies)

// --- interrupts ---

// Autovectored interrupt entry: the frame goes on the supervisor stack, the
// mask rises to the level, and the handler starts in this same step. The
// pending bit stays set until the game acknowledges it.
static void deliver_interrupt(int level) {
    uint16_t old_sr = cpu_compose_sr();
    cpu_state.stopped = 0;
    cpu_write_sr((uint16_t)((old_sr & 0x58FF) | 0x2000 | level << 8));
    cpu_state.a[7] -= 4;
    cpu_write32(cpu_state.a[7], cpu_state.pc);
    cpu_state.a[7] -= 2;
    cpu_write16(cpu_state.a[7], old_sr);
    cpu_state.pc = cpu_read32(AUTOVECTOR_BASE + 4 * (uint32_t)level);
    cpu_state.cycles += INTERRUPT_ENTRY_CYCLES;
}

// --- steps ---

// The routine that may run at the PC, or null when the interpreter must.
static recompiled_routine native_routine_at(uint32_t pc) {
    return interp_only ? nullptr : exec_routine_for_pc(pc);
}

static void run_native_step(recompiled_routine routine) {
    uint64_t before = cpu_state.instruction_count;
    if (verify_mode) {
        verify_block(routine);
    } else {
        routine();
    }
    cpu_state.native_instructions += cpu_state.instruction_count - before;
    cpu_state.native_blocks += 1;
}

// Interpreter-only runs give the kit long slices and count nothing.
static void run_interpreter_slices() {
    while (cpu_state.cycles < cpu_state.run_target && !interp_is_stopped()) {
        int64_t budget = cpu_state.run_target - cpu_state.cycles;
        if (budget > INTERP_ONLY_SLICE) budget = INTERP_ONLY_SLICE;
        cpu_state.cycles += interp_execute((int)budget);
    }
}

// Single-steps the kit until the PC reaches an address with a usable routine,
// the run target is reached or the processor stops. Where interpretation began,
// and every jump taken on the way, goes on the miss list for the recompiler.
static void run_interpreted_stretch() {
    uint32_t start = cpu_state.pc;
    uint32_t previous = start;
    uint64_t before = cpu_state.interpreted_instructions;
    exec_record_miss(start);
    if (cpu_state.cycles < cpu_state.run_target) {
        for (;;) {
            if (interp_is_stopped()) break;
            int used = interp_execute(1);
            cpu_state.interpreted_instructions += 1;
            cpu_state.cycles += used;
            uint32_t pc = interp_get_reg(INTERP_REG_PC);
            if (exec_routine_for_pc(pc)) break;  // the next step runs it
            if (pc < previous || pc > previous + MISS_JUMP_DISTANCE) exec_record_miss(pc);
            previous = pc;
            if (cpu_state.cycles >= cpu_state.run_target) break;
        }
    }
    exec_profile_add(start, cpu_state.interpreted_instructions - before);
}

// --- public ---

void exec_init(const entry_table_entry* entries, uint64_t count, int interpreter_only) {
    exec_fill_slot_tables(entries, count);
    exec_clear_miss_list();
    exec_clear_profile();
    verify_clear();
    interp_only = interpreter_only;
    interp_init();
    interp_set_cpu_type(INTERP_CPU_68000);
}

void exec_set_verify(int flag) { verify_mode = flag; }

void exec_run_until(int64_t target) {
    cpu_state.run_target = target;
    // run_target is read anew before every step: a bus write inside the step
    // (a raster-timer reload) can lower it.
    while (cpu_state.cycles < cpu_state.run_target) {
        int level = cpu_highest_pending_level();
        if (level > cpu_state.int_mask) deliver_interrupt(level);
        if (cpu_state.stopped) {
            cpu_state.cycles = cpu_state.run_target;
            return;
        }
        recompiled_routine routine = native_routine_at(cpu_state.pc);
        if (routine) {
            run_native_step(routine);
            continue;
        }
        exec_state_to_interp();
        if (interp_only) {
            run_interpreter_slices();
        } else {
            run_interpreted_stretch();
        }
        exec_state_from_interp();
    }
}

void exec_clamp_run_target(int64_t cycle) {
    if (cycle >= cpu_state.run_target) return;
    cpu_state.run_target = cycle;
    if (interp_live) interp_end_timeslice();
}

void exec_sync_irq() {
    if (interp_live) interp_set_irq(cpu_highest_pending_level());
}

// A routine's entry check failed. The dispatcher calls a routine only with an
// address it is listed at, so the entry table lists it for one it lacks.
void exec_fatal_bad_entry(uint32_t address) {
    fprintf(stderr, "fatal: recompiled routine entered at $%06X, which it does not contain\n", address);
    abort();
}
