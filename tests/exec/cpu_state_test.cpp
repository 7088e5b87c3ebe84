// The 68000 state operations: reset, exception frames, SR writes and long
// accesses, over a real memory map.
#include <gtest/gtest.h>

#include <vector>

#include "../bus/map_fixture.h"
#include "exec/cpu.h"

namespace {

using CpuState = MapFixture;

// Joins four bytes of a ROM image, high byte first as the 68000 stores a long. The offset indexes
// the vector itself, not the bus, so the expected values do not depend on the current mapping;
// nothing checks that offset + 3 is inside the image.
uint32_t long_at(const std::vector<uint8_t>& bytes, uint64_t offset) {
    return (uint32_t)bytes[offset] << 24 | bytes[offset + 1] << 16 | bytes[offset + 2] << 8 |
           bytes[offset + 3];
}

TEST_F(CpuState, ResetLoadsTheVectorsAndKeepsTheCounters) {
    // Leaves bank_offset at $100000 rather than 0, so the last check after the first reset can
    // tell a kept offset from a cleared one.
    cpu_write8(0x2FFFF1, 1);
    for (int i = 0; i < 8; i++) cpu_state.d[i] = cpu_state.a[i] = 0x11111111u * (i + 1);
    cpu_state.other_sp = 0x1234;
    cpu_state.pc = 0x5678;
    cpu_state.flag_x = cpu_state.flag_n = cpu_state.flag_z = 1;
    cpu_state.flag_v = cpu_state.flag_c = cpu_state.flag_t = 1;
    cpu_state.flag_s = 0;
    cpu_state.int_mask = 2;
    cpu_state.stopped = 1;
    cpu_state.cycles = 123456;
    cpu_state.instruction_count = 77;
    cpu_state.run_target = 999;
    cpu_state.pending_irq = IRQ_RESET | IRQ_VBLANK;
    cpu_state.native_blocks = 5;

    cpu_reset();
    // S set (bit 13) and mask 7 (bits 10-8) give $2700; T and the five flags, all set above, must
    // be gone.
    EXPECT_EQ(cpu_compose_sr(), 0x2700);
    EXPECT_EQ(cpu_state.a[7], long_at(system_rom, 0));
    EXPECT_EQ(cpu_state.pc, long_at(system_rom, 4));
    for (int i = 0; i < 8; i++) EXPECT_EQ(cpu_state.d[i], 0u);
    // Stops at A6, because A7 has just been loaded from the first vector.
    for (int i = 0; i < 7; i++) EXPECT_EQ(cpu_state.a[i], 0u);
    EXPECT_EQ(cpu_state.other_sp, 0u);
    EXPECT_EQ(cpu_state.stopped, 0u);
    EXPECT_EQ(cpu_state.cycles, 123456);
    EXPECT_EQ(cpu_state.instruction_count, 77u);
    EXPECT_EQ(cpu_state.run_target, 999);
    EXPECT_EQ(cpu_state.pending_irq, IRQ_RESET | IRQ_VBLANK);
    EXPECT_EQ(cpu_state.native_blocks, 5u);
    EXPECT_EQ(cpu_state.bank_offset, 0x100000u);

    // The vectors come through whatever page 0 maps.
    cpu_write8(0x3A0013, 0);
    cpu_reset();
    EXPECT_EQ(cpu_state.a[7], long_at(program, 0));
    EXPECT_EQ(cpu_state.pc, long_at(program, 4));
}

// One processor state before an exception and the stacks expected after it. The frame is six
// bytes, so a supervisor stack at $10F000 ends at $10EFFA.
struct ExceptionCase {
    uint8_t supervisor;
    uint32_t a7, other_sp;
    uint32_t frame;  // address of the pushed SR
    uint32_t a7_after, other_sp_after;
};

TEST_F(CpuState, ExceptionFrames) {
    const ExceptionCase rows[] = {
        // user: the supervisor stack comes from other_sp, which keeps the user A7
        {0, 0x10E000, 0x10F000, 0x10EFFA, 0x10EFFA, 0x10E000},
        // supervisor: other_sp untouched
        {1, 0x10F000, 0x10E000, 0x10EFFA, 0x10EFFA, 0x10E000},
        // odd A7: the frame at the even addresses below, A7 keeps its bit 0
        {1, 0x10F001, 0x10E000, 0x10EFFA, 0x10EFFB, 0x10E000},
    };
    // The two halves differ, so a frame with its words swapped would fail the checks for $0012 and
    // $3456.
    const uint32_t return_address = 0x00123456;
    for (const ExceptionCase& row : rows) {
        cpu_state.flag_s = row.supervisor;
        cpu_state.a[7] = row.a7;
        cpu_state.other_sp = row.other_sp;
        cpu_state.flag_t = 1;
        cpu_state.int_mask = 3;
        cpu_state.flag_x = cpu_state.flag_z = cpu_state.flag_c = 1;
        cpu_state.flag_n = cpu_state.flag_v = 0;
        // Taken before the call, which changes S and T: $8315 for the user row, $A315 for the
        // supervisor ones.
        uint16_t old_sr = cpu_compose_sr();
        cpu_state.cycles = 1000;
        cpu_state.instruction_count = 9;

        bus_begin_recording();
        // Vector 32 is fetched from 32 * 4 = $80.
        cpu_take_exception(32, return_address);  // TRAP #0
        const bus_access* log = nullptr;
        // Recording ends before the checks read the frame back through the bus, so the log holds
        // the exception's own five accesses alone.
        uint64_t count = bus_end_recording(&log);

        EXPECT_EQ(cpu_state.a[7], row.a7_after);
        EXPECT_EQ(cpu_state.other_sp, row.other_sp_after);
        EXPECT_EQ(cpu_read16(row.frame), old_sr);
        EXPECT_EQ(cpu_read16(row.frame + 2), 0x0012);
        EXPECT_EQ(cpu_read16(row.frame + 4), 0x3456);
        EXPECT_EQ(cpu_compose_sr(), 0x2315);  // S set, T cleared, mask and flags kept
        EXPECT_EQ(cpu_state.pc, long_at(program, 0x80));
        EXPECT_EQ(cpu_state.cycles, 1034);
        EXPECT_EQ(cpu_state.instruction_count, 9u);
        // High word, low word, SR; then the vector, high word first.
        ASSERT_EQ(count, 5u);
        const uint32_t order[] = {row.frame + 2, row.frame + 4, row.frame, 0x80, 0x82};
        // 1 marks the three stack writes, 0 the two vector reads.
        const uint8_t kinds[] = {1, 1, 1, 0, 0};
        for (int i = 0; i < 5; i++) {
            EXPECT_EQ(log[i].address, order[i]) << i;
            EXPECT_EQ(log[i].kind, kinds[i]) << i;
        }
    }
}

// An SR value written in a given mode, whether A7 and other_sp must trade places, and the SR read
// back afterwards.
struct SrWrite {
    uint8_t supervisor;
    uint16_t sr;
    int exchanged;
    uint16_t composed;
};

TEST_F(CpuState, SrWritesExchangeStacksOnlyWhenSChanges) {
    const SrWrite rows[] = {
        {1, 0xA71F, 0, 0xA71F},
        {1, 0xFFFF, 0, 0xA71F},  // bits 14, 12, 11 and 7-5 never come back
        {1, 0x0000, 1, 0x0000},
        {0, 0x2700, 1, 0x2700},
        {0, 0x801F, 0, 0x801F},
        {0, 0x0300, 0, 0x0300},
    };
    for (const SrWrite& row : rows) {
        // S is set directly, not through cpu_write_sr, so the stack values placed next are not
        // exchanged before the write under test.
        cpu_state.flag_s = row.supervisor;
        cpu_state.a[7] = 0xAAAA;
        cpu_state.other_sp = 0x5555;
        cpu_write_sr(row.sr);
        EXPECT_EQ(cpu_compose_sr(), row.composed) << std::hex << row.sr;
        EXPECT_EQ(cpu_state.a[7], row.exchanged ? 0x5555u : 0xAAAAu) << std::hex << row.sr;
        EXPECT_EQ(cpu_state.other_sp, row.exchanged ? 0xAAAAu : 0x5555u);
        // Each flag is a byte holding 0 or 1; a bit masked out but not shifted down, such as $10
        // for X, would fail here.
        for (uint8_t flag : {cpu_state.flag_x, cpu_state.flag_n, cpu_state.flag_z, cpu_state.flag_v,
                             cpu_state.flag_c, cpu_state.flag_s, cpu_state.flag_t})
            EXPECT_LE(flag, 1);
    }
}

TEST_F(CpuState, LongAccessesAreTwoWordsWithTheirOwnPages) {
    work_ram[0] = 0xAB;
    work_ram[1] = 0xCD;
    // The long straddles two regions: its high word is the last of the program ROM window, its low
    // word the first of work RAM at $100000.
    EXPECT_EQ(cpu_read32(0x0FFFFE), (uint32_t)program_word(0xFFFFE) << 16 | 0xABCD);
    EXPECT_EQ(cpu_read32(0xFFFFFE), 0xFFFF0000u | system_word(0));  // open bus, then $000000
    // Bit 0 of the address is dropped, so the words come from $80 and $82.
    EXPECT_EQ(cpu_read32(0x000081), (uint32_t)program_word(0x80) << 16 | program_word(0x82));

    bus_begin_recording();
    // The odd address becomes $10FFFE and the second word goes to $110000, where work RAM repeats:
    // it lands in bytes 0 and 1, while the log keeps the address as $110000.
    cpu_write32(0x10FFFF, 0x11223344);
    const bus_access* log = nullptr;
    ASSERT_EQ(bus_end_recording(&log), 2u);
    EXPECT_EQ(log[0].address, 0x10FFFEu);
    EXPECT_EQ(log[0].value, 0x1122u);
    EXPECT_EQ(log[1].address, 0x110000u);
    EXPECT_EQ(log[1].value, 0x3344u);
    EXPECT_EQ(work_ram[0xFFFE], 0x11);
    EXPECT_EQ(work_ram[0xFFFF], 0x22);
    EXPECT_EQ(work_ram[0], 0x33);
    EXPECT_EQ(work_ram[1], 0x44);
}

TEST_F(CpuState, HighestPendingLevel) {
    // Bits 0, 1 and 2 stand for levels 1, 2 and 3, and the highest set bit wins: 5 has bits 0 and
    // 2, giving level 3. Bits above these count for nothing, so $F8 gives 0.
    const uint8_t pending[] = {0, 1, 2, 3, 4, 5, 6, 7, 0xF8};
    const int level[] = {0, 1, 2, 2, 3, 3, 3, 3, 0};
    for (int i = 0; i < 9; i++) {
        cpu_state.pending_irq = pending[i];
        EXPECT_EQ(cpu_highest_pending_level(), level[i]) << (int)pending[i];
    }
}

}  // namespace
