// The execution core: the dispatcher that runs the 68000 up to a target cycle
// through recompiled routines and the interpreter, the interpreter bridge,
// the miss list, profile and summary, and verification of native blocks.
#pragma once

#include <cstdint>

#include "recompiled/entry_table.h"

// --- dispatcher ---
void exec_init(const entry_table_entry* entries, uint64_t count, int interpreter_only);
void exec_set_verify(int flag);
void exec_run_until(int64_t target);
recompiled_routine* exec_slot_for_address(uint32_t address);
void exec_clamp_run_target(int64_t cycle);
void exec_sync_irq();
[[noreturn]] void exec_fatal_bad_entry(uint32_t address);

// --- interpreter bridge ---
void exec_state_to_interp();
void exec_state_from_interp();

// --- miss list, profile and summary ---
void exec_record_miss(uint32_t address);
void exec_print_summary();
int exec_dump_misses(const char* path);
int exec_compare_u32(const void* first, const void* second);

// --- verification ---
void verify_block(recompiled_routine routine);
uint32_t verify_replay_read(uint32_t address, uint32_t size);
void verify_replay_write(uint32_t address, uint32_t size, uint32_t value);
