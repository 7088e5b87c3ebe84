// The profile of interpreted stretches: instructions interpreted, summed per
// start address in an open-addressed table, and the listing of the largest.
#include <cstdio>
#include <cstring>

#include "exec/exec_internal.h"
#include "exec/m68k/m68k.h"

constexpr uint32_t PROFILE_HASH_MULTIPLIER = 2481;  // spreads nearby start addresses
constexpr int PROFILE_LINES = 20;

profile_entry profile_table[PROFILE_ENTRIES];  // count 0 = free, whatever the start PC

void exec_clear_profile() { memset(profile_table, 0, sizeof profile_table); }

// Linear probing from the hashed index; a stretch that finds neither its own
// entry nor a free one in all 4096 probes is not recorded.
void exec_profile_add(uint32_t start, uint64_t count) {
    uint32_t i = (start * PROFILE_HASH_MULTIPLIER) & (PROFILE_ENTRIES - 1);
    for (uint32_t probe = 0; probe < PROFILE_ENTRIES; probe++) {
        profile_entry* entry = &profile_table[i];
        if (entry->count == 0 || entry->start_pc == start) {
            entry->start_pc = start;
            entry->count += count;
            return;
        }
        i = (i + 1) & (PROFILE_ENTRIES - 1);
    }
}

void exec_print_profile() {
    for (int line = 0; line < PROFILE_LINES; line++) {
        profile_entry* best = nullptr;
        for (uint32_t i = 0; i < PROFILE_ENTRIES; i++) {
            // Strictly larger: on equal counts the lowest index stays.
            if (profile_table[i].count != 0 && (!best || profile_table[i].count > best->count)) {
                best = &profile_table[i];
            }
        }
        if (!best) return;
        char text[INTERP_DISASSEMBLY_BYTES];
        text[0] = '\0';
        interp_disassemble(text, best->start_pc, INTERP_CPU_68000);
        fprintf(stderr, "[profile] %10llu interpreted from $%06X  %s\n", (unsigned long long)best->count,
                best->start_pc, text);
        best->count = 0;
    }
}
