// The native slot tables: one routine pointer per even address of the program
// ROM, the banked window and the system ROM, filled once from the entry table.
// A lookup is one mask, one shift and one load. Only the address a routine is
// listed at may reach it: its entry check compares the whole PC.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "exec/exec.h"
#include "exec/exec_internal.h"

constexpr uint32_t SYSTEM_ROM_START = 0xC00000;
constexpr uint32_t SYSTEM_MIRRORS_START = 0xC20000;  // routines are listed in the first 128 KB copy only
constexpr uint32_t SYSTEM_MIRRORS_END = 0xCFFFFF;
constexpr uint32_t UNLISTED_PC_BITS = 0xFF000001;    // bits 31-24 (not driven) and bit 0

// Routine per even address of $000000-$0FFFFF; null = no routine starts there.
static recompiled_routine* program_slots;
// Routine per even address of $200000-$2FFFFF (translations of bank 0).
static recompiled_routine* banked_slots;
// Routine per even offset of the 128 KB system ROM; its eight mirrors share them.
static recompiled_routine* system_slots;

static recompiled_routine* allocate_or_clear(recompiled_routine* table, uint32_t slots) {
    if (table) {
        memset(table, 0, slots * sizeof(recompiled_routine));
        return table;
    }
    table = (recompiled_routine*)calloc(slots, sizeof(recompiled_routine));
    if (!table) {
        // Set-up cannot go on without the tables; nothing has run yet.
        fprintf(stderr, "error: out of memory for the native slot tables\n");
        exit(1);
    }
    return table;
}

// True when the PC has the form that entry points are listed in: even, within
// 24 bits, and not in a mirror of the system ROM. Other forms of an entry
// point's address run the same code, but the routine would not accept them.
static bool pc_in_listed_form(uint32_t pc) {
    if (pc & UNLISTED_PC_BITS) return false;
    return pc < SYSTEM_MIRRORS_START || pc > SYSTEM_MIRRORS_END;
}

// --- public ---

void exec_fill_slot_tables(const entry_table_entry* entries, uint64_t count) {
    program_slots = allocate_or_clear(program_slots, PROGRAM_SLOTS);
    banked_slots = allocate_or_clear(banked_slots, BANKED_SLOTS);
    system_slots = allocate_or_clear(system_slots, SYSTEM_SLOTS);
    for (uint64_t i = 0; i < count; i++) {
        // The table's addresses are 64-bit; only the low 24 bits pick a slot.
        recompiled_routine* slot = exec_slot_for_address((uint32_t)entries[i].address);
        if (slot) *slot = entries[i].routine;  // a later entry for one slot wins
    }
}

int32_t exec_slot_number(uint32_t address) {
    uint32_t a = address & 0xFFFFFE;
    switch (a >> 20) {
    case 0x0:  // $000000-$0FFFFF: program ROM
        return (int32_t)(a >> 1);
    case 0x2:  // $200000-$2FFFFF: banked window
        return (int32_t)(PROGRAM_SLOTS + ((a - BANKED_WINDOW_START) >> 1));
    case 0xC:  // $C00000-$CFFFFF: system ROM and its mirrors
        return (int32_t)(PROGRAM_SLOTS + BANKED_SLOTS + ((a >> 1) & (SYSTEM_SLOTS - 1)));
    default:  // RAM, I/O, video, palette, backup RAM, open bus
        return -1;
    }
}

recompiled_routine* exec_slot_for_address(uint32_t address) {
    uint32_t a = address & 0xFFFFFE;
    if (!program_slots) return nullptr;  // before exec_init
    switch (a >> 20) {
    case 0x0:
        return &program_slots[a >> 1];
    case 0x2:
        return &banked_slots[(a - BANKED_WINDOW_START) >> 1];
    case 0xC:
        return &system_slots[((a - SYSTEM_ROM_START) >> 1) & (SYSTEM_SLOTS - 1)];
    default:
        return nullptr;
    }
}

recompiled_routine exec_routine_for_pc(uint32_t pc) {
    if (!pc_in_listed_form(pc) || exec_banked_window_blocked(pc)) return nullptr;
    recompiled_routine* slot = exec_slot_for_address(pc);
    return slot ? *slot : nullptr;
}
