// The address map after start-up and its three switches, reached the way the
// game reaches them: through the paged accessors and the bus.
#include "map_fixture.h"

#include "exec/cpu.h"

namespace {

enum Source { PROGRAM, SYSTEM };

struct MappedRead {
    uint32_t address;
    Source source;
    uint64_t offset;  // in the program region or the system ROM
};

using MemoryMap = MapFixture;

TEST_F(MemoryMap, ReadsAfterStartUp) {
    const MappedRead rows[] = {
        {0x000000, SYSTEM, 0x00},         // reset stack pointer from the system ROM
        {0x00007E, SYSTEM, 0x7E},         // last vector word
        {0x000080, PROGRAM, 0x80},        // the program from here on
        {0x00FFFE, PROGRAM, 0xFFFE},
        {0x0F0000, PROGRAM, 0xF0000},
        {0x200000, PROGRAM, 0x100000},    // bank 0: the second megabyte
        {0x2FFFFE, PROGRAM, 0x1FFFFE},
        {0xC00000, SYSTEM, 0x00},
        {0xC10000, SYSTEM, 0x10000},
        {0xC20000, SYSTEM, 0x00},         // 128 KB mirrors
        {0xCFFFFE, SYSTEM, 0x1FFFE},
        {0x000001, SYSTEM, 0x00},         // odd word address: the word below
    };
    for (const MappedRead& row : rows) {
        uint16_t expected =
            row.source == SYSTEM ? system_word(row.offset) : program_word(row.offset);
        EXPECT_EQ(cpu_read16(row.address), expected) << std::hex << row.address;
    }
    EXPECT_EQ(cpu_read8(0x000081), program[0x81]);
    EXPECT_EQ(cpu_read8(0xC00001), system_rom[1]);
}

TEST_F(MemoryMap, RamMirrorsAndRomWritesDropped) {
    cpu_write16(0x100000, 0x1234);
    EXPECT_EQ(cpu_read16(0x1F0000), 0x1234);
    cpu_write8(0x1FFFFF, 0x77);
    EXPECT_EQ(cpu_read8(0x10FFFF), 0x77);

    cpu_write8(0x3A001D, 0);  // unlock backup RAM
    cpu_write16(0xD00000, 0xBEEF);
    EXPECT_EQ(cpu_read16(0xD10000), 0xBEEF);
    EXPECT_EQ(cpu_read16(0xDF0000), 0xBEEF);

    std::vector<uint8_t> before = program;
    std::vector<uint8_t> system_before = system_rom;
    for (uint32_t address : {0x000100u, 0x0F0000u, 0x200000u, 0xC00000u, 0xC20100u}) {
        cpu_write16(address, 0xAAAA);
        cpu_write8(address + 1, 0x55);
    }
    EXPECT_EQ(program, before);
    EXPECT_EQ(system_rom, system_before);
    EXPECT_EQ(cpu_state.bank_offset, 0u);  // $200000 is not the bank register
}

TEST_F(MemoryMap, VectorSwitch) {
    cpu_write8(0x3A0013, 0);  // the program's own page 0
    EXPECT_EQ(cpu_read16(0x000000), program_word(0));
    EXPECT_EQ(cpu_read16(0x00007E), program_word(0x7E));
    cpu_write8(0x3A0003, 0);  // system vectors again
    EXPECT_EQ(cpu_read16(0x000000), system_word(0));
    EXPECT_EQ(cpu_read16(0x000080), program_word(0x80));
    // A word write reaches the latch through its odd byte.
    cpu_write16(0x3A0012, 0);
    EXPECT_EQ(cpu_read16(0x000000), program_word(0));
}

struct BankWrite {
    int word;  // 1: word write, 0: byte write
    uint32_t address;
    uint16_t value;
    uint64_t window_offset;  // program offset seen at $200000 afterwards
};

TEST_F(MemoryMap, BankSwitch) {
    // Rows run in order, each from the state the previous one left.
    const BankWrite rows[] = {
        {0, 0x2FFFF1, 1, 0x200000},  // odd bank: the third megabyte
        {0, 0x2FFFF1, 2, 0x100000},  // even banks wrap to the second
        {0, 0x2FFFF1, 1, 0x200000},
        {0, 0x2FFFEF, 0, 0x200000},  // outside the register block: ignored
        {0, 0x2FFFF1, 0, 0x100000},
        {1, 0x2FFFF0, 0x0103, 0x200000},  // the word's low byte selects bank 3
        {0, 0x2FFFF8, 0xFE, 0x100000},    // only bits 0-2 count: bank 6
        {1, 0x27FFF0, 0x0001, 0x100000},
    };
    for (const BankWrite& row : rows) {
        if (row.word)
            cpu_write16(row.address, row.value);
        else
            cpu_write8(row.address, (uint8_t)row.value);
        EXPECT_EQ(cpu_read16(0x200000), program_word(row.window_offset))
            << std::hex << row.address << " " << row.value;
        EXPECT_EQ(cpu_read16(0x2F0000), program_word(row.window_offset + 0xF0000));
    }
    EXPECT_EQ(cpu_state.bank_offset, 6 * MEGABYTE);
}

TEST_F(MemoryMap, ConfiguredBankRegister) {
    build_map(3 * MEGABYTE, 0x2FFFE0);
    cpu_write8(0x2FFFF1, 1);  // the default block means nothing now
    EXPECT_EQ(cpu_read16(0x200000), program_word(0x100000));
    cpu_write8(0x2FFFE1, 1);
    EXPECT_EQ(cpu_read16(0x200000), program_word(0x200000));
    cpu_write16(0x2FFFE0, 0);
    EXPECT_EQ(cpu_read16(0x200000), program_word(0x100000));
}

TEST_F(MemoryMap, SmallProgramMirrorsWithoutBanks) {
    for (uint64_t size : {MEGABYTE, MEGABYTE / 2}) {
        build_map(size);
        cpu_write8(0x2FFFF1, 1);
        cpu_write16(0x2FFFF0, 3);
        EXPECT_EQ(cpu_state.bank_offset, 0u);
        EXPECT_EQ(cpu_read16(0x000000), system_word(0));
        EXPECT_EQ(cpu_read16(0x200000), program_word(0));  // no vector overlay in the window
        EXPECT_EQ(cpu_read16(0x280000), program_word(0x80000 % size));
        EXPECT_EQ(cpu_read16(0x2F0000), program_word(0xF0000 % size));
        EXPECT_EQ(cpu_read16(0x0F0000), program_word(0xF0000 % size));
    }
    EXPECT_EQ(cpu_read16(0x080000), program_word(0));  // the overlay is on page 0 only
}

// A region that does not end on a page boundary must not let a page run past
// its end: the rest of its last page reads as open bus.
TEST_F(MemoryMap, ShortLastProgramPageIsPadded) {
    build_map(0x18000);
    EXPECT_EQ(cpu_read16(0x017FFE), program_word(0x17FFE));
    EXPECT_EQ(cpu_read16(0x018000), 0xFFFF);
    EXPECT_EQ(cpu_read16(0x01FFFE), 0xFFFF);
    EXPECT_EQ(cpu_read16(0x020080), program_word(0x80));  // third page mirrors the first
}

TEST_F(MemoryMap, BackupRamLock) {
    backup_ram[0x10] = 0x12;
    backup_ram[0x11] = 0x34;
    EXPECT_EQ(cpu_read16(0xD00010), 0x1234);  // readable while locked
    cpu_write16(0xD00010, 0xFFFF);
    cpu_write8(0xD00011, 0xFF);
    EXPECT_EQ(cpu_read16(0xD00010), 0x1234);

    cpu_write8(0x3A001D, 0);  // unlock
    cpu_write16(0xD00010, 0x5678);
    EXPECT_EQ(cpu_read16(0xD10010), 0x5678);
    cpu_write8(0x3A000D, 0);  // lock
    cpu_write16(0xD00010, 0x9ABC);
    EXPECT_EQ(cpu_read16(0xD00010), 0x5678);
}

TEST_F(MemoryMap, ResetRestoresSwitchesAndKeepsRam) {
    cpu_write16(0x100100, 0xCAFE);
    cpu_write8(0x3A001D, 0);
    cpu_write16(0xD00100, 0xF00D);
    cpu_write8(0x3A0013, 0);
    cpu_write8(0x2FFFF1, 1);

    map_reset();
    EXPECT_EQ(cpu_state.bank_offset, 0u);
    EXPECT_EQ(cpu_read16(0x200000), program_word(0x100000));
    EXPECT_EQ(cpu_read16(0x000000), system_word(0));
    cpu_write16(0xD00100, 0x0000);  // locked again
    EXPECT_EQ(cpu_read16(0xD00100), 0xF00D);
    EXPECT_EQ(cpu_read16(0x100100), 0xCAFE);
}

}  // namespace
