// The access recorder: what it logs, how it empties and restores the live
// tables, map switches made while it records, and the growth of its log.
#include <vector>

#include "map_fixture.h"

#include "exec/cpu.h"

// Found by argument-dependent lookup, so in the records' own namespace.
static bool operator==(const bus_access& a, const bus_access& b) {
    return a.kind == b.kind && a.size == b.size && a.address == b.address && a.value == b.value;
}

static void PrintTo(const bus_access& a, std::ostream* out) {
    *out << "{" << (int)a.kind << "," << (int)a.size << ",$" << std::hex << a.address << ",$"
         << a.value << "}";
}

namespace {

std::vector<uint8_t*> snapshot(const page_table& table) {
    return {table, table + MAP_PAGE_COUNT};
}

bool table_is_empty(const page_table& table) {
    for (int n = 0; n < MAP_PAGE_COUNT; n++)
        if (table[n]) return false;
    return true;
}

using AccessRecorder = MapFixture;

TEST_F(AccessRecorder, LogsEveryAccessInOrderAndRestoresTables) {
    work_ram[0x10] = 0xAB;
    work_ram[0x11] = 0xCD;
    std::vector<uint8_t*> reads_before = snapshot(cpu_state.read_pages);
    std::vector<uint8_t*> writes_before = snapshot(cpu_state.write_pages);

    bus_begin_recording();
    EXPECT_TRUE(table_is_empty(cpu_state.read_pages));
    EXPECT_TRUE(table_is_empty(cpu_state.write_pages));
    EXPECT_EQ(cpu_read16(0x100010), 0xABCD);
    cpu_write8(0x100011, 0x5A);
    EXPECT_EQ(cpu_read8(0x000081), program[0x81]);
    EXPECT_EQ(cpu_read32(0xC00000), (uint32_t)system_word(0) << 16 | system_word(2));
    EXPECT_EQ(cpu_read16(0x900000), 0xFFFF);  // open bus is logged too
    cpu_write16(0x001000, 0x1234);            // a dropped ROM write as well
    const bus_access* log = nullptr;
    uint64_t count = bus_end_recording(&log);

    const bus_access expected[] = {
        {0, 2, 0x100010, 0xABCD},  {1, 1, 0x100011, 0x5A},
        {0, 1, 0x000081, program[0x81]},
        {0, 2, 0xC00000, system_word(0)}, {0, 2, 0xC00002, system_word(2)},
        {0, 2, 0x900000, 0xFFFF},  {1, 2, 0x001000, 0x1234},
    };
    ASSERT_EQ(count, std::size(expected));
    EXPECT_EQ(std::vector<bus_access>(log, log + count),
              std::vector<bus_access>(std::begin(expected), std::end(expected)));
    EXPECT_EQ(work_ram[0x11], 0x5A);  // performed for real
    EXPECT_EQ(program_word(0x1000), cpu_read16(0x001000));
    EXPECT_EQ(snapshot(cpu_state.read_pages), reads_before);
    EXPECT_EQ(snapshot(cpu_state.write_pages), writes_before);
    EXPECT_EQ(recording, 0);
}

TEST_F(AccessRecorder, SwitchesWhileRecordingGoToTheSavedTables) {
    bus_begin_recording();
    cpu_write8(0x2FFFF1, 1);  // bank 1
    cpu_write8(0x3A0013, 0);  // the program's vectors
    cpu_write8(0x3A001D, 0);  // backup RAM writable
    EXPECT_TRUE(table_is_empty(cpu_state.read_pages));
    EXPECT_TRUE(table_is_empty(cpu_state.write_pages));
    // The block itself already sees the new map.
    EXPECT_EQ(cpu_read16(0x200000), program_word(0x200000));
    EXPECT_EQ(cpu_read16(0x000000), program_word(0));
    cpu_write16(0xD00000, 0x4321);
    bus_end_recording(nullptr);

    EXPECT_EQ(cpu_state.read_pages[0x20], program.data() + 0x200000);
    EXPECT_EQ(cpu_state.read_pages[0x00], program.data());
    EXPECT_EQ(cpu_state.write_pages[0xD0], backup_ram);
    EXPECT_EQ(cpu_read16(0xD00000), 0x4321);
}

// In a fresh process this is the 4,096 -> 8,192 step of the first growth.
TEST_F(AccessRecorder, LogGrowsByDoublingAndIsKept) {
    // The log only grows for the life of the process: start from what it has.
    uint64_t full = access_capacity ? access_capacity : 4096;
    bus_begin_recording();
    cpu_read8(0x100000);
    EXPECT_EQ(access_capacity, full);  // first use allocates 4,096 records
    for (uint32_t i = 1; i < full; i++) cpu_read8(0x100000 + (i & 0xFFFF));
    EXPECT_EQ(access_capacity, full);
    cpu_write8(0x1FFFFF, 0xEE);  // one more than fits
    EXPECT_EQ(access_capacity, 2 * full);
    const bus_access* log = nullptr;
    ASSERT_EQ(bus_end_recording(&log), full + 1);
    EXPECT_TRUE(log[0] == (bus_access{0, 1, 0x100000, 0}));
    EXPECT_TRUE(log[4095] == (bus_access{0, 1, 0x100FFF, 0}));
    EXPECT_TRUE(log[full] == (bus_access{1, 1, 0x1FFFFF, 0xEE}));

    bus_begin_recording();
    EXPECT_EQ(bus_end_recording(&log), 0u);
    EXPECT_EQ(access_capacity, 2 * full);
}

TEST_F(AccessRecorder, FetchReadsMemoryOnlyAndLogsNothing) {
    EXPECT_EQ(bus_fetch16(0x000001), system_word(0));
    EXPECT_EQ(bus_fetch16(0x000080), program_word(0x80));
    EXPECT_EQ(bus_fetch16(0x1000000 | 0x000080), program_word(0x80));  // 24 bits
    bus_begin_recording();
    EXPECT_EQ(bus_fetch16(0x200000), program_word(0x100000));  // from the saved table
    EXPECT_EQ(bus_fetch16(0x320000), 0xFFFF);
    EXPECT_EQ(bus_fetch16(0x3C0000), 0xFFFF);
    EXPECT_EQ(bus_fetch16(0x400000), 0xFFFF);
    EXPECT_EQ(access_count, 0u);
    bus_end_recording(nullptr);
}

}  // namespace
