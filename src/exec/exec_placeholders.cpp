// Placeholder until the execution core lands: time passes, nothing runs.
#include "exec/cpu.h"
#include "exec/exec_internal.h"
#include "exec/exec.h"

void exec_init(const entry_table_entry*, uint64_t, int) {}
void exec_set_verify(int) {}
void exec_run_until(int64_t target) {
    cpu_state.run_target = target;
    if (cpu_state.cycles < target) cpu_state.cycles = target;
}
void exec_clamp_run_target(int64_t cycle) {
    if (cycle < cpu_state.run_target) cpu_state.run_target = cycle;
}
void exec_sync_irq() {}
void exec_print_summary() {}
int exec_dump_misses(const char*) { return 0; }

int interp_only;
int verify_mode;
int interp_live;
uint32_t verify_replay_read(uint32_t, uint32_t) { return 0; }
void verify_replay_write(uint32_t, uint32_t, uint32_t) {}

// Until the dispatcher lands: the stop of a routine entered at an address it
// does not contain, as the dispatcher will make it.
#include <cstdio>
#include <cstdlib>
void exec_fatal_bad_entry(uint32_t address) {
    fprintf(stderr, "fatal: recompiled routine entered at $%06X, which it does not contain\n", address);
    abort();
}
