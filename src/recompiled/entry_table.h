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

// --- which ROM set the routines were translated from ---

// Routines are translations of one ROM set's code; on other contents they
// would compute plainly wrong results. The generator records CRC-32s of what
// it translated, and start-up compares them with the set it loaded.
struct rom_fingerprint {
    uint32_t translated;     // 1 when routines were generated; 0 for a program without any
    uint32_t program_crc;    // CRC-32 of the whole program region as loaded
    uint64_t program_size;   // its size in bytes
    uint32_t system_crc;     // CRC-32 of the 128 KB system ROM, byte-swapped to big-endian
};

// Defined beside the generated entry table; a program linked without one gets
// the untranslated default from the core library.
extern const rom_fingerprint entry_table_fingerprint;

constexpr uint64_t FINGERPRINT_SYSTEM_ROM_BYTES = 131072;

uint32_t rom_crc32(const uint8_t* bytes, uint64_t length);
void rom_fingerprint_compute(const uint8_t* program, uint64_t program_size, const uint8_t* system_rom,
                             rom_fingerprint* out);
// 1 when the linked routines were translated from this program region and
// system ROM (or there are none), 0 when they belong to another set.
int recompiled_routines_fit(const uint8_t* program, uint64_t program_size, const uint8_t* system_rom);
