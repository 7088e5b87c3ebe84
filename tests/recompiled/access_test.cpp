// Memory access of routines: the word and long accessors, and the order and
// splitting of the accesses of the fixture routines as the bus sees them.
#include <vector>

#include "fixture_machine.h"
#include "recompiled/rec_runtime.h"

using namespace rec_test;

using MemoryAccess = RecompiledTest;

TEST_F(MemoryAccess, WordAndLongAccessorsMaskAndSplit) {
    poke16(0x100010, 0xBEEF);
    EXPECT_EQ(mem_read16(0x100011), 0xBEEF);     // bit 0 cleared
    EXPECT_EQ(mem_read16(0xFF100010), 0xBEEF);   // bits 24-31 dropped

    // A long at $10FFFE takes its halves from pages $10 and $11 (both work RAM).
    poke16(0x10FFFE, 0x1122);
    poke16(0x110000, 0x3344);
    EXPECT_EQ(mem_read32(0x10FFFE), 0x11223344u);

    // With the pages null the bus entry points see the masked addresses, high word first.
    bus_begin_recording();
    mem_read16(0x100011);
    mem_read32(0x10FFFE);
    // The second half wraps past the 24-bit end, so the log shows 0xFFFFFE and then 0x000000.
    mem_read32(0xFFFFFE);
    // Bit 0 is cleared before the split, which gives 0x100020 and 0x100022.
    mem_write32(0x100021, 0xAABBCCDD);
    mem_write16(0x001000, 0x5555);  // program ROM: dropped
    const bus_access* log = nullptr;
    uint64_t count = bus_end_recording(&log);
    std::vector<bus_access> got(log, log + count);
    std::vector<bus_access> expected = {
        read_access(2, 0x100010, 0xBEEF), read_access(2, 0x10FFFE, 0x1122), read_access(2, 0x110000, 0x3344),
        read_access(2, 0xFFFFFE, 0xFFFF), read_access(2, 0x000000, 0x0000),
        write_access(2, 0x100020, 0xAABB), write_access(2, 0x100022, 0xCCDD), write_access(2, 0x001000, 0x5555),
    };
    EXPECT_EQ(got, expected);
    // The recorder lists the write to ROM all the same; only the stored word shows that it had no
    // effect.
    EXPECT_EQ(peek16(0x001000), 0x7001);  // still moveq #1,d0
}

TEST_F(MemoryAccess, MoveLongToPredecrementWritesTheLowWordFirst) {
    cpu_state.d[0] = 0x11223344;
    run(PUSH_LONG);
    // The low word goes to STACK - 2 before the high word goes to STACK - 4, the reverse of what a
    // call does.
    std::vector<bus_access> expected = {write_access(2, 0x10EFFE, 0x3344), write_access(2, 0x10EFFC, 0x1122)};
    EXPECT_EQ(accesses, expected);
    EXPECT_EQ(cpu_state.a[7], STACK - 4);
}

TEST_F(MemoryAccess, MovemToPredecrementStoresFromTheTopDown) {
    cpu_state.d[0] = 0xD0D00000;
    cpu_state.d[1] = 0xD1D10001;
    cpu_state.a[0] = 0xA0A00002;
    run(MOVEM_PUSH);
    // A0 goes first, then D1, then D0, each low word first, so memory ends up holding D0, D1, A0
    // in ascending order.
    std::vector<bus_access> expected = {
        write_access(2, 0x10EFFE, 0x0002), write_access(2, 0x10EFFC, 0xA0A0),
        write_access(2, 0x10EFFA, 0x0001), write_access(2, 0x10EFF8, 0xD1D1),
        write_access(2, 0x10EFF6, 0x0000), write_access(2, 0x10EFF4, 0xD0D0),
    };
    EXPECT_EQ(accesses, expected);
    EXPECT_EQ(cpu_state.a[7], STACK - 12);
    // 8 for the MOVEM, 8 for each of the three longs, and 8 for leaving the routine, which makes
    // no access.
    EXPECT_EQ(cycles(), 8 + 3 * 8 + 8);
}

TEST_F(MemoryAccess, MovemFromPostincrementLoadsUpwardsAndStepsOnce) {
    for (uint32_t i = 0; i < 8; i++) poke16(STACK + 2 * i, (uint16_t)(0x1000 + i));
    // The list loads A6, so this routine returns through A5 instead.
    cpu_state.a[5] = RETURN;
    run(MOVEM_POP);
    ASSERT_EQ(accesses.size(), 8u);
    for (uint32_t i = 0; i < 8; i++) EXPECT_EQ(accesses[i], read_access(2, STACK + 2 * i, 0x1000 + i));
    EXPECT_EQ(cpu_state.d[0], 0x10001001u);
    EXPECT_EQ(cpu_state.d[1], 0x10021003u);
    EXPECT_EQ(cpu_state.a[0], 0x10041005u);
    EXPECT_EQ(cpu_state.a[6], 0x10061007u);
    EXPECT_EQ(cpu_state.a[7], STACK + 16);
    EXPECT_EQ(cpu_state.pc, RETURN);

    // A word transfer loads the whole register sign-extended.
    SetUp();
    poke16(DATA, 0x8000);
    cpu_state.a[0] = DATA;
    run(MOVEM_WORD);
    EXPECT_EQ(cpu_state.d[0], 0xFFFF8000u);
    // A 68000 reads one more word after the last MOVEM operand; routines leave that read out.
    EXPECT_EQ(accesses.size(), 1u);
}

TEST_F(MemoryAccess, ReadModifyWriteReadsFirstAndClearOnlyWrites) {
    poke16(DATA, 9);
    cpu_state.a[1] = DATA;
    cpu_state.a[2] = DATA + 0x100;
    run(READ_MODIFY_WRITE);
    // The 68000's own CLR reads its operand before writing it. Here DATA + 0x100 gets a write and
    // no read, so a device there would not notice a read.
    std::vector<bus_access> expected = {read_access(2, DATA, 9), write_access(2, DATA, 10),
                                        write_access(2, DATA + 0x100, 0)};
    EXPECT_EQ(accesses, expected);
}

TEST_F(MemoryAccess, CallsPushTheHighWordFirst) {
    run(CALL);
    // The return address is that of the instruction after the four-byte call. Its high word goes
    // to the lower address first.
    std::vector<bus_access> expected = {write_access(2, 0x10EFFC, 0x0000), write_access(2, 0x10EFFE, CALL + 4)};
    EXPECT_EQ(accesses, expected);
    EXPECT_EQ(cpu_state.pc, LEAF);
}

TEST_F(MemoryAccess, ByteToPredecrementA7StepsByTwo) {
    cpu_state.d[1] = 0x77;
    run(PUSH_BYTE);
    // A7 must stay even, so a byte push moves it by two and the byte lands at the even address.
    std::vector<bus_access> expected = {write_access(1, 0x10EFFE, 0x77)};
    EXPECT_EQ(accesses, expected);
    EXPECT_EQ(cpu_state.a[7], STACK - 2);
}

TEST_F(MemoryAccess, ABankSwitchTakesEffectAtTheNextRead) {
    run(BANK_THEN_READ);
    // The write to 0x2FFFF1 moves the bank offset in mid-routine. A routine that kept the offset
    // it had at entry would read the old bank here.
    EXPECT_EQ(cpu_state.d[0], 0xB1B1u);
    EXPECT_EQ(cpu_state.bank_offset, 0x100000u);
    std::vector<bus_access> expected = {write_access(1, 0x2FFFF1, 1), read_access(2, 0x200000, 0xB1B1)};
    EXPECT_EQ(accesses, expected);
}
