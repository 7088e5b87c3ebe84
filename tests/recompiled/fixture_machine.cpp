// The routine tests' machine: the fixture ROM set loaded with the program's
// loaders and mapped, the routines found through the linked entry table, and
// the three-way run.
#include "fixture_machine.h"

#include <cstdlib>
#include <cstring>

#include "app/app.h"
#include "app/app_internal.h"
#include "bus/bus_internal.h"
#include "exec/exec.h"
#include "exec/exec_internal.h"
#include "video/video.h"

namespace rec_test {

// Loads the fixture images into file-level pointers that every test shares, then rebuilds the
// global cpu_state, work RAM and memory map for each test. A test prepares operands with the pokes
// and set_flags, calls run, and then checks registers, memory and the logged accesses. Each run
// starts from a snapshot of cpu_state and work_ram, and the first execution is the reference for
// the others. SetUpTestSuite must have succeeded before SetUp, and SetUp before run.
static const char FIXTURE_SET[] = QUORVEL_BINARY_DIR "/roms/recompiled";

static uint8_t* program_region;  // the fixture set's program region, loaded once
static uint8_t* system_rom;      // its system ROM, byte-swapped

// Lower-bound binary search, so entry_table must be sorted by ascending address. With entries
// 0x1000, 0x1004 and 0x1008, a search for 0x1004 narrows [0,3) to [0,1) and then to index 1.
recompiled_routine routine_at(uint32_t address) {
    uint64_t low = 0, high = entry_table_count;
    while (low < high) {
        uint64_t mid = (low + high) / 2;
        if (entry_table[mid].address < address) low = mid + 1;
        else high = mid;
    }
    // An address above the last entry leaves low equal to the count, so the bound is tested before
    // the element is read. An address between two entries stops at the next higher one and fails
    // the comparison.
    if (low < entry_table_count && entry_table[low].address == address) return entry_table[low].routine;
    return nullptr;
}

void RecompiledTest::SetUpTestSuite() {
    // googletest calls this once per test suite, and the images outlast a suite. Returning early
    // also keeps the system ROM from being byte-swapped a second time, which would undo the first
    // swap.
    if (program_region) return;
    program_region = load_program_region(FIXTURE_SET, &bwbrawl3_description);
    uint64_t size = 0;
    system_rom = load_file(FIXTURE_SET, "sysrom-e2.bin", &size);
    ASSERT_NE(program_region, nullptr);
    ASSERT_NE(system_rom, nullptr);
    // The swap below covers SYSTEM_ROM_SIZE bytes whatever the file's length, so a shorter file
    // has to stop here.
    ASSERT_GE(size, SYSTEM_ROM_SIZE);
    load_swap16(system_rom, SYSTEM_ROM_SIZE);
    exec_init(entry_table, entry_table_count, 0);
}

void RecompiledTest::SetUp() {
    ASSERT_NE(program_region, nullptr);
    // Closes a recording that is still open when the test starts; its log is not wanted, hence the
    // null.
    if (recording) bus_end_recording(nullptr);
    // Must come before map_init, because cpu_state also holds the page tables.
    cpu_state = cpu_state_t{};
    memset(work_ram, 0, sizeof work_ram);
    map_config config = {program_region, bwbrawl3_description.program_size, system_rom, 1, 0};
    map_init(&config);
    map_select_vectors(0);  // the game's vectors: every exception goes to HANDLER
    io_init(1);
    vreg_reset();
    frame_start_cycle = 0;
    verify_clear();
    cpu_state.flag_s = 1;
    cpu_state.int_mask = 7;
    cpu_state.a[7] = STACK;
    cpu_state.a[6] = RETURN;
    // A target the cycle count cannot reach, so a loop is not cut short by its budget.
    cpu_state.run_target = NO_LIMIT;
}

// The state two runs of the same routine from the same start must share.
static void expect_same_state(const cpu_state_t& expected, const cpu_state_t& actual, const char* run) {
    // EXPECT rather than ASSERT below, so one failure lists every differing field under the name
    // of the run.
    SCOPED_TRACE(run);
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(actual.d[i], expected.d[i]) << "D" << i;
        EXPECT_EQ(actual.a[i], expected.a[i]) << "A" << i;
    }
    EXPECT_EQ(actual.other_sp, expected.other_sp);
    EXPECT_EQ(actual.pc, expected.pc);
    EXPECT_EQ(actual.flag_x, expected.flag_x);
    EXPECT_EQ(actual.flag_n, expected.flag_n);
    EXPECT_EQ(actual.flag_z, expected.flag_z);
    EXPECT_EQ(actual.flag_v, expected.flag_v);
    EXPECT_EQ(actual.flag_c, expected.flag_c);
    EXPECT_EQ(actual.flag_s, expected.flag_s);
    EXPECT_EQ(actual.flag_t, expected.flag_t);
    EXPECT_EQ(actual.int_mask, expected.int_mask);
    // Timing is part of the agreement: equal registers with a different cycle or instruction count
    // still fail.
    EXPECT_EQ(actual.cycles, expected.cycles);
    EXPECT_EQ(actual.instruction_count, expected.instruction_count);
    EXPECT_EQ(actual.run_target, expected.run_target);
    EXPECT_EQ(actual.bank_offset, expected.bank_offset);
}

void RecompiledTest::run(uint32_t pc, int verify) {
    recompiled_routine routine = routine_at(pc);
    // A fatal assertion leaves only this function; the calling test goes on, with accesses still
    // holding the previous run's log.
    ASSERT_NE(routine, nullptr) << std::hex << pc;
    cpu_state.pc = pc;
    // Taken before the first execution, so instructions() and cycles() measure this run alone even
    // if the counters did not start at 0.
    start_instructions = cpu_state.instruction_count;
    start_cycles = cpu_state.cycles;
    // Copied after pc is set, so that the replays begin at the same address.
    const cpu_state_t before = cpu_state;
    const std::vector<uint8_t> ram_before(work_ram, work_ram + sizeof work_ram);

    routine();  // through the page tables
    const cpu_state_t fast = cpu_state;
    const std::vector<uint8_t> ram_after(work_ram, work_ram + sizeof work_ram);

    cpu_state = before;  // every access through the bus entry points, logged
    memcpy(work_ram, ram_before.data(), sizeof work_ram);
    bus_begin_recording();
    routine();
    const bus_access* log = nullptr;
    uint64_t count = bus_end_recording(&log);
    // Replaces the log of any earlier run; a routine without accesses leaves it empty.
    accesses.assign(log, log + count);
    expect_same_state(fast, cpu_state, "bus entry points");
    EXPECT_EQ(memcmp(work_ram, ram_after.data(), sizeof work_ram), 0) << "work RAM after the logged run";

    if (verify) {  // against the interpreter kit
        cpu_state = before;
        memcpy(work_ram, ram_before.data(), sizeof work_ram);
        verify_block(routine);
        // The counter is cleared in SetUp, not here, so a mismatch in one run also fails later
        // verified runs of the same test.
        EXPECT_EQ(verify_mismatches, 0u) << "the interpreter kit disagrees: see the [verify] report above";
        expect_same_state(fast, cpu_state, "verified");
        EXPECT_EQ(memcmp(work_ram, ram_after.data(), sizeof work_ram), 0) << "work RAM after the verified run";
    }
    // Whichever runs took place, the test sees the first one's outcome, and a further run()
    // continues from it.
    cpu_state = fast;
    memcpy(work_ram, ram_after.data(), sizeof work_ram);
}

// Addresses are those of the memory map, not offsets into work_ram. Recording is on only inside
// run, so pokes and peeks around it do not appear in accesses.
void RecompiledTest::poke8(uint32_t address, uint8_t value) { cpu_write8(address, value); }
void RecompiledTest::poke16(uint32_t address, uint16_t value) { cpu_write16(address, value); }
void RecompiledTest::poke32(uint32_t address, uint32_t value) { cpu_write32(address, value); }
uint8_t RecompiledTest::peek8(uint32_t address) { return cpu_read8(address); }
uint16_t RecompiledTest::peek16(uint32_t address) { return cpu_read16(address); }
uint32_t RecompiledTest::peek32(uint32_t address) { return cpu_read32(address); }

void RecompiledTest::set_flags(int x, int n, int z, int v, int c) {
    cpu_state.flag_x = (uint8_t)x;
    cpu_state.flag_n = (uint8_t)n;
    cpu_state.flag_z = (uint8_t)z;
    cpu_state.flag_v = (uint8_t)v;
    cpu_state.flag_c = (uint8_t)c;
}

}  // namespace rec_test

// Defined outside rec_test because argument-dependent lookup searches the namespace of bus_access,
// which is how vector comparison and googletest find this and PrintTo.
bool operator==(const bus_access& a, const bus_access& b) {
    return a.kind == b.kind && a.size == b.size && a.address == b.address && a.value == b.value;
}

void PrintTo(const bus_access& a, std::ostream* out) {
    char text[48];
    // Size is in bytes and printed in bits. The address is padded to six digits but the value is
    // not: a 2-byte read of 0x0012 at 0xF00 prints as "R16 $000F00=12".
    snprintf(text, sizeof text, "%s%d $%06X=%X", a.kind ? "W" : "R", a.size * 8, a.address, a.value);
    *out << text;
}
