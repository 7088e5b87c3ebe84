// The interface between the recompiler's output and the runtime: a recompiled
// routine is a native function with no arguments that starts at the address in
// cpu_state.pc and leaves the next address there; the entry table lists, sorted
// by ascending 68000 address, which routine accepts which entry point.
#pragma once

#include <cstdint>

typedef void (*recompiled_routine)();

struct entry_table_entry {
    uint64_t address;            // even 68000 address of one entry point
    recompiled_routine routine;  // the routine whose entry check accepts it
};

extern const entry_table_entry entry_table[];
extern const uint64_t entry_table_count;
