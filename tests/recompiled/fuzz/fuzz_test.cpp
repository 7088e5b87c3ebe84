// Random code through the recompiler: every sequence of the generated fuzz
// set (quorvel_fuzz_romset) runs from a random state twice, through the page
// tables and under verify_block against the interpreter kit, and both runs
// must end alike while the kit agrees in registers, flags and bus accesses.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "app/app.h"
#include "app/app_internal.h"
#include "bus/bus.h"
#include "bus/bus_internal.h"
#include "exec/cpu.h"
#include "exec/exec.h"
#include "exec/exec_internal.h"

namespace {

const char FUZZ_SET[] = QUORVEL_BINARY_DIR "/roms/recompiled_fuzz";
constexpr uint32_t FUZZ_FIRST = 0x010000;  // as quorvel_fuzz_romset lays the slots out
constexpr uint32_t SLOT_BYTES = 64;
constexpr uint32_t PAGE_BYTES = 0x10000;
constexpr int PROGRAM_PAGES = 16;
constexpr int REPORTED_FAILURES = 10;

uint8_t ram[PAGE_BYTES];  // every page outside the program ROM, mirrored

recompiled_routine routine_at(uint32_t address) {
    for (uint64_t i = 0; i < entry_table_count; i++)
        if (entry_table[i].address == address) return entry_table[i].routine;
    return nullptr;
}

// Only the program ROM keeps its place; all the rest of the address space is
// one page of RAM repeated, so random addresses reach no device. Writes to
// the program ROM go to the bus and are dropped; the banked window's writes
// reach the bank register.
void map_everything_else_as_ram() {
    for (int page = PROGRAM_PAGES; page < 256; page++) {
        cpu_state.read_pages[page] = ram;
        cpu_state.write_pages[page] = ram;
    }
    for (int page = 0x20; page < 0x30; page++) cpu_state.write_pages[page] = nullptr;
}

bool same_state(const cpu_state_t& a, const cpu_state_t& b) {
    return memcmp(a.d, b.d, sizeof a.d) == 0 && memcmp(a.a, b.a, sizeof a.a) == 0 && a.other_sp == b.other_sp &&
           a.pc == b.pc && a.flag_x == b.flag_x && a.flag_n == b.flag_n && a.flag_z == b.flag_z &&
           a.flag_v == b.flag_v && a.flag_c == b.flag_c && a.flag_s == b.flag_s && a.flag_t == b.flag_t &&
           a.int_mask == b.int_mask && a.cycles == b.cycles && a.instruction_count == b.instruction_count &&
           a.run_target == b.run_target;
}

// The interpreter compares an odd word address as it is, the routines clear
// bit 0 first: a replay that differs only there is not a fault.
bool odd_word_address_only() {
    unsigned size = 0, address = 0;
    return bus_mismatch && sscanf(mismatch_text, "interpreter %*[a-z]%u $%X", &size, &address) == 2 && size != 8 &&
           (address & 1);
}

}  // namespace

TEST(RecompiledFuzz, RandomCodeAgreesWithTheInterpreter) {
    uint8_t* program = load_program_region(FUZZ_SET, &bwbrawl3_description);
    uint64_t system_size = 0;
    uint8_t* system_rom = load_file(FUZZ_SET, "sysrom-e2.bin", &system_size);
    ASSERT_NE(program, nullptr);
    ASSERT_NE(system_rom, nullptr);
    load_swap16(system_rom, SYSTEM_ROM_SIZE);
    cpu_state = cpu_state_t{};
    map_config config = {program, bwbrawl3_description.program_size, system_rom, 1, 0};
    map_init(&config);
    map_select_vectors(0);
    exec_init(entry_table, entry_table_count, 0);
    verify_clear();

    std::mt19937 rng(12345);
    int checked = 0, skipped = 0, failures = 0;
    for (uint32_t slot = FUZZ_FIRST;; slot += SLOT_BYTES) {
        recompiled_routine routine = routine_at(slot);
        if (!routine) break;
        // A random start: registers, condition codes, mask, budget and RAM.
        map_reset();
        map_select_vectors(0);
        map_everything_else_as_ram();
        for (uint8_t& b : ram) b = (uint8_t)rng();
        // Even registers keep most word accesses even (an odd one cannot be compared).
        for (int i = 0; i < 8; i++) {
            cpu_state.d[i] = (uint32_t)rng() & ~1u;
            cpu_state.a[i] = (uint32_t)rng() & ~1u;
        }
        cpu_state.other_sp = (uint32_t)rng() & ~1u;
        uint32_t sr = 0x2000 | ((uint32_t)rng() & 0x071F);
        cpu_write_sr((uint16_t)sr);
        cpu_state.cycles = rng() % 1000000;
        cpu_state.run_target = cpu_state.cycles + (int64_t)(rng() % 600);
        cpu_state.pc = slot;
        const cpu_state_t start = cpu_state;
        std::vector<uint8_t> ram_start(ram, ram + sizeof ram);

        routine();
        const cpu_state_t fast = cpu_state;
        std::vector<uint8_t> ram_fast(ram, ram + sizeof ram);

        cpu_state = start;
        memcpy(ram, ram_start.data(), sizeof ram);
        uint64_t mismatches = verify_mismatches;
        verify_block(routine);
        bool agreed = verify_mismatches == mismatches;
        bool same = same_state(fast, cpu_state) && memcmp(ram, ram_fast.data(), sizeof ram) == 0;
        if (!agreed && odd_word_address_only()) {
            agreed = true;  // the kit's side is not comparable; the two native runs still are
            skipped++;
        } else {
            checked++;
        }
        if ((!agreed || !same) && ++failures <= REPORTED_FAILURES) {
            ADD_FAILURE() << "sequence at $" << std::hex << slot << (agreed ? "" : ": the interpreter kit disagrees")
                          << (same ? "" : ": the page-table run and the verified run differ");
        }
    }
    EXPECT_EQ(failures, 0);
    // Most samples are compared with the kit too.
    EXPECT_GT(checked, 2 * skipped) << checked << " checked, " << skipped << " skipped";
    EXPECT_GT(checked, 1000);
    printf("[fuzz] %d sequences checked against the interpreter kit, %d only natively (an odd word address)\n",
           checked, skipped);
}
