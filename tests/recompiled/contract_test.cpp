// The routine contract on the fixture routines: entry checks, budget exits and
// resuming, exits and their targets, SR writes, STOP, the system ROM's call
// table, the banked window and a PC-relative jump table.
#include "fixture_machine.h"

using namespace rec_test;

using RoutineContract = RecompiledTest;
using RoutineContractDeathTest = RecompiledTest;

TEST_F(RoutineContract, SecondEntryPerformsOnlyTheCodeFromThere) {
    ASSERT_EQ(routine_at(TWO_ENTRIES), routine_at(TWO_ENTRIES_SECOND));
    cpu_state.d[0] = 0x55;
    cpu_state.a[7] = STACK - 4;
    poke32(STACK - 4, 0x001234);
    run(TWO_ENTRIES_SECOND);
    EXPECT_EQ(cpu_state.d[0], 0x55u);  // the MOVEQ before the entry did not run
    EXPECT_EQ(cpu_state.d[1], 2u);
    EXPECT_EQ(cpu_state.pc, 0x001234u);
    EXPECT_EQ(cpu_state.a[7], STACK);
    EXPECT_EQ(instructions(), 2u);
    EXPECT_EQ(cycles(), 4 + 16);
}

TEST_F(RoutineContractDeathTest, AnAddressItDoesNotContainEndsTheProcess) {
    recompiled_routine routine = routine_at(TWO_ENTRIES);
    ASSERT_NE(routine, nullptr);
    const struct {
        uint32_t pc;
        const char* message;
    } cases[] = {
        {0x001002, "fatal: recompiled routine entered at \\$001002, which it does not contain\n"},  // between
        {0x001005, "fatal: recompiled routine entered at \\$001005, which it does not contain\n"},  // entry + 1
        {0x001001, "fatal: recompiled routine entered at \\$001001, which it does not contain\n"},
        {0x01001004, "fatal: recompiled routine entered at \\$1001004, which it does not contain\n"},  // bit 24
    };
    for (const auto& c : cases) {
        cpu_state.pc = c.pc;
        EXPECT_DEATH(routine(), c.message);
    }
}

TEST_F(RoutineContract, BudgetExitLeavesAtTheLoopHeadAndTheLoopResumes) {
    // D1 = 3: four passes of MOVE.W (8) and DBF (10 taken, 14 run out), RTS.
    auto prepare = [&] {
        SetUp();
        cpu_state.d[0] = 0xAB;
        cpu_state.d[1] = 0x00050003;
        cpu_state.a[1] = DATA;
        cpu_state.a[7] = STACK - 4;
        poke32(STACK - 4, RETURN);
    };
    prepare();
    run(DBF_LOOP);
    const cpu_state_t whole = cpu_state;
    EXPECT_EQ(cycles(), 3 * (8 + 10) + (8 + 14) + 16);
    EXPECT_EQ(instructions(), 9u);
    EXPECT_EQ(cpu_state.d[1], 0x0005FFFFu);
    EXPECT_EQ(cpu_state.pc, RETURN);

    // Called with the budget already used up, it still makes one pass and
    // leaves at the taken backward branch, with the branch charged.
    prepare();
    cpu_state.run_target = 0;
    run(DBF_LOOP);
    EXPECT_EQ(cpu_state.pc, DBF_LOOP);
    EXPECT_EQ(cycles(), 8 + 10);
    EXPECT_EQ(instructions(), 2u);
    EXPECT_EQ(cpu_state.d[1], 0x00050002u);
    int calls = 1;
    while (cpu_state.pc == DBF_LOOP) {
        cpu_state.run_target = cpu_state.cycles;
        run(DBF_LOOP);
        calls++;
    }
    EXPECT_EQ(calls, 4);
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(cpu_state.d[i], whole.d[i]);
        EXPECT_EQ(cpu_state.a[i], whole.a[i]);
    }
    EXPECT_EQ(cpu_state.cycles, whole.cycles);
    EXPECT_EQ(cpu_state.instruction_count, whole.instruction_count);
    EXPECT_EQ(cpu_state.pc, RETURN);
    for (uint32_t a = DATA; a < DATA + 8; a += 2) EXPECT_EQ(peek16(a), 0xABu);
}

TEST_F(RoutineContract, ATimerWriteInsideALoopEndsItAtTheNextBackwardBranch) {
    cpu_state.d[1] = 100;
    run(TIMER_LOOP);
    // The reload of 0 expires 2 cycles after the write, which lowers the target.
    EXPECT_EQ(cpu_state.pc, TIMER_LOOP);
    EXPECT_EQ(cpu_state.d[1], 99u);
    EXPECT_EQ(cpu_state.run_target, 20 + 20 + 2);
    EXPECT_EQ(cycles(), 20 + 20 + 10);
}

TEST_F(RoutineContract, ABranchToItselfGivesTheProcessorBack) {
    cpu_state.run_target = 100;
    run(SELF_LOOP);
    EXPECT_EQ(cpu_state.pc, SELF_BRANCH);
    EXPECT_GE(cpu_state.cycles, 100);
    EXPECT_LT(cpu_state.cycles, 110);
    EXPECT_EQ(cpu_state.d[2], 1u);
    EXPECT_NE(routine_at(SELF_BRANCH), nullptr);  // the loop head is an entry point
}

TEST_F(RoutineContract, ExitTargets) {
    // JMP (A0) keeps all 32 bits.
    cpu_state.a[0] = 0x01001234;
    run(JUMP_A0);
    EXPECT_EQ(cpu_state.pc, 0x01001234u);
    EXPECT_EQ(cycles(), 8);

    // A BRA near 0 with a negative displacement is reduced to 24 bits ...
    SetUp();
    run(BRA_NEAR_ZERO);
    EXPECT_EQ(cpu_state.pc, 0xFFFEF2u);
    EXPECT_EQ(cycles(), 10);

    // ... a BSR is not, and pushes its return address first.
    SetUp();
    run(BSR_NEAR_ZERO);
    EXPECT_EQ(cpu_state.pc, 0xFFFFFEF6u);
    EXPECT_EQ(cycles(), 18);
    EXPECT_EQ(cpu_state.a[7], STACK - 4);
    EXPECT_EQ(peek32(STACK - 4), BSR_NEAR_ZERO + 4);
}

TEST_F(RoutineContract, SrWritesLeaveAtTheNextInstruction) {
    cpu_write_sr(0x2700);
    run(SR_WRITE);
    EXPECT_EQ(cpu_compose_sr(), 0x2000);
    EXPECT_EQ(cpu_state.pc, SR_WRITE + 4);
    EXPECT_EQ(cycles(), 16);
    EXPECT_EQ(instructions(), 1u);
    EXPECT_NE(routine_at(SR_WRITE + 4), nullptr);

    // ANDI #$F8FF,SR lowers the mask and keeps S.
    SetUp();
    cpu_write_sr(0x2715);
    run(LOWER_MASK);
    EXPECT_EQ(cpu_compose_sr(), 0x2015);
    EXPECT_EQ(cpu_state.pc, LOWER_MASK + 4);
    EXPECT_EQ(cycles(), 20);
    EXPECT_NE(routine_at(LOWER_MASK + 4), nullptr);

    // ANDI #$DFFF,SR leaves supervisor state: the supervisor A7 goes to other_sp.
    SetUp();
    cpu_state.other_sp = 0x10E000;
    run(LEAVE_SUPERVISOR);
    EXPECT_EQ(cpu_state.flag_s, 0);
    EXPECT_EQ(cpu_state.a[7], 0x10E000u);
    EXPECT_EQ(cpu_state.other_sp, STACK);
    EXPECT_EQ(cpu_state.pc, LEAVE_SUPERVISOR + 4);
}

TEST_F(RoutineContract, MoveToUspChangesTheUserStackPointer) {
    cpu_state.a[3] = 0x10C000;
    run(SET_USP);
    EXPECT_EQ(cpu_state.other_sp, 0x10C000u);
    EXPECT_EQ(cpu_state.a[7], STACK);
    EXPECT_EQ(cycles(), 4 + 8);

    // In user state the user stack pointer is A7 itself. (The interpreter
    // raises a privilege violation there; routines check no privilege.)
    SetUp();
    cpu_state.a[3] = 0x10C000;
    cpu_state.flag_s = 0;
    cpu_state.other_sp = STACK;
    cpu_state.a[7] = 0x10D000;
    run(SET_USP, 0);
    EXPECT_EQ(cpu_state.a[7], 0x10C000u);
    EXPECT_EQ(cpu_state.other_sp, STACK);
}

TEST_F(RoutineContract, StopIsLeftToTheInterpreter) {
    run(BEFORE_STOP);
    EXPECT_EQ(cpu_state.d[0], 3u);
    EXPECT_EQ(cpu_state.pc, STOP_ITSELF);
    EXPECT_EQ(cpu_state.stopped, 0u);
    EXPECT_EQ(instructions(), 1u);
    // Not an entry point, although the miss list named it.
    EXPECT_EQ(routine_at(STOP_ITSELF), nullptr);
}

TEST_F(RoutineContract, ARoutineWithManyEntriesFindsEachOne) {
    // Five calls in a row: the start and the five continuations are entries of one routine.
    recompiled_routine routine = routine_at(CALL_CHAIN);
    const uint32_t chain_leaf = CALL_CHAIN + 0x16;
    for (uint32_t continuation = CALL_CHAIN + 2; continuation <= CALL_CHAIN + 0x12; continuation += 4) {
        SCOPED_TRACE(continuation);
        SetUp();
        EXPECT_EQ(routine_at(continuation), routine);
        run(continuation);
        EXPECT_EQ(cpu_state.d[0], 1u);
        EXPECT_EQ(cpu_state.pc, continuation == CALL_CHAIN + 0x12 ? RETURN : chain_leaf);
    }
}

TEST_F(RoutineContract, SystemCallStubAddsTwelveCyclesAndTouchesNothing) {
    run(SYSTEM_CALL_TABLE);
    EXPECT_EQ(cpu_state.pc, SYSTEM_FUNCTION);
    EXPECT_EQ(cycles(), 12);
    EXPECT_EQ(instructions(), 1u);
    EXPECT_TRUE(accesses.empty());
    SetUp();
    run(SYSTEM_CALL_TABLE + 6);
    EXPECT_EQ(cpu_state.pc, TWO_ENTRIES);
    EXPECT_NE(routine_at(SYSTEM_CALL_TABLE + 12), nullptr);
    EXPECT_NE(routine_at(SYSTEM_FUNCTION), nullptr);  // a jump target becomes an entry point
}

TEST_F(RoutineContract, BankedWindowRoutinesTranslateBankZero) {
    run(WINDOW_CODE);
    EXPECT_EQ(cpu_state.d[0], 0x1234u);
    EXPECT_EQ(cpu_state.pc, RETURN);
}

TEST_F(RoutineContract, PcRelativeJumpTableLeavesForItsTargets) {
    for (uint32_t index = 0; index < 3; index++) {
        SCOPED_TRACE(index);
        SetUp();
        cpu_state.d[0] = 0xFFFF0000 | index;
        run(JUMP_TABLE);
        uint32_t target = cpu_state.pc;
        EXPECT_EQ(target, JUMP_TABLE + 0x10 + 4 * index);
        // The table's targets were found and made entry points.
        ASSERT_NE(routine_at(target), nullptr);
        run(target);
        EXPECT_EQ(cpu_state.d[1], 10 + index);
    }
}
