// Execution-core state shared between its own files and its tests.
#pragma once

#include <cstddef>
#include <cstdint>

#include "exec/cpu.h"
#include "recompiled/entry_table.h"

extern int interp_only;    // the whole run is interpreted
extern int verify_mode;    // every native call is verified
extern int interp_live;    // the interpreter kit holds the processor state
extern int replay_active;  // the kit replays a native block; callbacks serve from its log

// --- native slot tables ---

constexpr uint32_t PROGRAM_SLOTS = 524288;  // $000000-$0FFFFF, one per even address
constexpr uint32_t BANKED_SLOTS = 524288;   // $200000-$2FFFFF
constexpr uint32_t SYSTEM_SLOTS = 65536;    // one 128 KB copy of the system ROM, shared by its mirrors
constexpr uint32_t ALL_SLOTS = PROGRAM_SLOTS + BANKED_SLOTS + SYSTEM_SLOTS;  // 1,114,112
constexpr uint32_t BANKED_WINDOW_START = 0x200000;
constexpr uint32_t BANKED_WINDOW_END = 0x2FFFFF;

// Allocates (first call) or clears (later calls) the three tables, then stores
// every listed routine in the slot of its address; entries without a slot are skipped.
void exec_fill_slot_tables(const entry_table_entry* entries, uint64_t count);
// Number of the slot of an address over all three tables (program ROM slots
// first, then the banked window, then the system ROM), or -1 when it has none.
int32_t exec_slot_number(uint32_t address);

// True when the address lies in the banked window while a bank other than 0 is
// selected: its routines translate bank 0, so the interpreter runs it.
inline bool exec_banked_window_blocked(uint32_t address) {
    uint32_t a = address & 0xFFFFFF;
    return cpu_state.bank_offset != 0 && a >= BANKED_WINDOW_START && a <= BANKED_WINDOW_END;
}

// The routine that the dispatcher may call with this PC, or null when the
// interpreter runs it: the slot's routine only for the exact address it is
// listed at (never with bits 31-24 or bit 0 set, nor in a mirror of the
// system ROM), and not in the banked window while another bank is selected.
recompiled_routine exec_routine_for_pc(uint32_t pc);

// --- miss list ---

constexpr size_t MISS_LIST_CAPACITY = 65536;

extern uint32_t miss_list[MISS_LIST_CAPACITY];  // addresses in the order found
extern size_t miss_count;                       // entries of miss_list in use
extern uint8_t* seen_bitmap;                    // one bit per slot: already recorded

// Allocates (first call) or clears the seen bitmap and empties the miss list.
void exec_clear_miss_list();

// --- profile ---

constexpr uint32_t PROFILE_ENTRIES = 4096;

struct profile_entry {
    uint32_t start_pc;  // where the interpreted stretch began
    uint64_t count;     // instructions interpreted from there; 0 = free
};

extern profile_entry profile_table[PROFILE_ENTRIES];

void exec_profile_add(uint32_t start, uint64_t count);
void exec_clear_profile();
// The "[profile] " lines: the twenty largest counts, consumed as they are printed.
void exec_print_profile();

// --- verification ---

// The register file of cpu_state: d, a, other_sp, pc, the eight flag bytes, stopped.
struct cpu_snapshot {
    uint32_t d[8];
    uint32_t a[8];
    uint32_t other_sp;
    uint32_t pc;
    uint8_t flag_x, flag_n, flag_z, flag_v, flag_c, flag_s, flag_t, int_mask;
    uint32_t stopped;
};

constexpr int VERIFY_REPORT_LIMIT = 20;  // mismatching blocks reported in detail
constexpr int VERIFY_LOG_KEPT = 64;      // replay accesses kept for the report
constexpr int VERIFY_PC_RING = 48;       // replayed instruction addresses kept

extern uint64_t verify_blocks;      // blocks verified
extern uint64_t verify_mismatches;  // blocks that mismatched
extern int bus_mismatch;            // the first bus difference of this replay was found
extern char mismatch_text[256];     // its description

void exec_take_snapshot(cpu_snapshot* snapshot);
void exec_restore_snapshot(const cpu_snapshot* snapshot);

void verify_report_mismatch(uint32_t entry_pc, uint64_t native_count, const cpu_snapshot* native,
                            const cpu_snapshot* interp, uint64_t stepped);
// Zeroes both totals and the per-replay state.
void verify_clear();
