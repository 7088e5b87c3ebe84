// The slot tables and the dispatcher: lookup, interrupt delivery, the stopped
// state, native and interpreted steps, the miss list they feed, the banked
// window, other forms of an entry point's address, and the stop for a routine
// entered at an address it does not contain.
#include "exec_fixture.h"

using namespace exec_test;

namespace {

constexpr uint32_t IDLE = 0x000400;  // bra.s * with a routine
constexpr uint32_t HANDLER[4] = {0, 0x000600, 0x000700, 0x000800};  // autovector targets per level

// The fixed-form translation of "bra.s *" at address A.
template <uint32_t A>
void rec_spin() {
    if (cpu_state.pc != A) exec_fatal_bad_entry(cpu_state.pc);
    for (;;) {
        charge(10);
        if (budget_exit(A)) return;
    }
}

// "bra.s *" at $400 that, on its first pass, lowers the run target as a
// raster-timer reload written from inside a loop would.
static int64_t clamp_to;
void rec_clamping_spin() {
    if (cpu_state.pc != IDLE) exec_fatal_bad_entry(cpu_state.pc);
    exec_clamp_run_target(clamp_to);
    for (;;) {
        charge(10);
        if (budget_exit(IDLE)) return;
    }
}

class DispatcherTest : public ExecTest {
protected:
    void SetUp() override {
        build({{IDLE, rec_spin<IDLE>},
               {HANDLER[1], rec_spin<HANDLER[1]>},
               {HANDLER[2], rec_spin<HANDLER[2]>},
               {HANDLER[3], rec_spin<HANDLER[3]>},
               {0x001002, rec_spin<0x001002>},
               {0x200400, rec_spin<0x200400>},
               {0x200402, rec_spin<0x200402>},
               {0xC00400, rec_spin<0xC00400>}});
        for (int level = 1; level <= 3; level++) poke32(0x60 + 4 * level, HANDLER[level]);
        code(IDLE, {OP_BRA_SELF});
        for (int level = 1; level <= 3; level++) code(HANDLER[level], {OP_BRA_SELF});
        cpu_state.pc = IDLE;
        cpu_state.cycles = 1000;
    }
    std::vector<uint32_t> misses() const { return std::vector<uint32_t>(miss_list, miss_list + miss_count); }
};

// --- slot tables ---

TEST_F(ExecTest, SlotLookupCoversTheThreeRegionsAndSharesSystemMirrors) {
    recompiled_routine first = rec_spin<0x000400>;
    recompiled_routine second = rec_spin<0xC00402>;
    recompiled_routine third = rec_spin<0x200400>;
    build({{0x000400, first},
           {0x100000, first},  // work RAM: no slot, skipped
           {0x200400, third},
           {0xC00402, first},
           {0xC20402, second}});  // a mirror: same slot, the later entry wins
    struct {
        uint32_t address;
        recompiled_routine expected;
        bool has_slot;
    } cases[] = {
        {0x000400, first, true},     {0x000401, first, true},      {0x01000400, first, true},
        {0x000402, nullptr, true},   {0x0FFFFE, nullptr, true},    {0x100000, nullptr, false},
        {0x1FFFFE, nullptr, false},  {0x200400, third, true},      {0x2FFFFE, nullptr, true},
        {0x300000, nullptr, false},  {0xBFFFFE, nullptr, false},   {0xC00402, second, true},
        {0xC20402, second, true},    {0xCE0402, second, true},     {0xD00000, nullptr, false},
        {0xFFFFFE, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.address);
        recompiled_routine* slot = exec_slot_for_address(c.address);
        ASSERT_EQ(slot != nullptr, c.has_slot);
        if (slot) {
            EXPECT_EQ(*slot, c.expected);
        }
    }
    // The three tables are separate: the same offset in each is its own slot.
    EXPECT_NE(exec_slot_for_address(0x000400), exec_slot_for_address(0x200400));
    EXPECT_NE(exec_slot_for_address(0x000400), exec_slot_for_address(0xC00400));
}

// --- interrupt delivery ---

TEST_F(DispatcherTest, TargetNotAboveCyclesChangesOnlyRunTarget) {
    cpu_state.pending_irq = IRQ_VBLANK;
    cpu_state.int_mask = 0;
    for (int64_t target : {1000, 999, -5}) {
        cpu_state_t expected;
        memcpy(&expected, &cpu_state, sizeof expected);
        expected.run_target = target;
        exec_run_until(target);
        EXPECT_EQ(memcmp(&cpu_state, &expected, sizeof cpu_state), 0) << target;
    }
}

TEST_F(DispatcherTest, DeliversTheHighestLevelAboveTheMask) {
    struct {
        uint8_t pending;
        uint8_t mask;
        int delivered;  // 0: none
    } cases[] = {
        {IRQ_RESET, 7, 0},                          // after reset nothing is delivered
        {IRQ_RESET | IRQ_TIMER | IRQ_VBLANK, 7, 0},
        {IRQ_TIMER, 2, 0},                          // a level equal to the mask waits
        {IRQ_VBLANK | IRQ_TIMER, 2, 0},
        {IRQ_VBLANK | IRQ_TIMER, 0, 2},             // timer before vertical blank
        {IRQ_VBLANK | IRQ_TIMER, 1, 2},
        {IRQ_VBLANK, 0, 1},
        {IRQ_VBLANK, 1, 0},
        {IRQ_RESET | IRQ_VBLANK, 2, 3},
        {0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "pending " << int(c.pending) << " mask " << int(c.mask));
        SetUp();
        cpu_state.pending_irq = c.pending;
        cpu_state.int_mask = c.mask;
        cpu_state.flag_t = 1;
        cpu_state.flag_x = 1;
        cpu_state.flag_c = 1;
        uint16_t old_sr = (uint16_t)(0xA011 | c.mask << 8);
        exec_run_until(1001);
        EXPECT_EQ(cpu_state.pending_irq, c.pending);  // delivery never clears a bit
        EXPECT_EQ(cpu_state.native_blocks, 1u);
        if (c.delivered) {
            EXPECT_EQ(cpu_state.pc, HANDLER[c.delivered]);
            EXPECT_EQ(cpu_state.int_mask, c.delivered);
            EXPECT_EQ(cpu_state.flag_t, 0);
            EXPECT_EQ(cpu_state.flag_x, 1);
            EXPECT_EQ(cpu_state.flag_c, 1);
            EXPECT_EQ(cpu_state.a[7], STACK_TOP - 6);
            EXPECT_EQ(peek16(STACK_TOP - 6), old_sr);
            EXPECT_EQ(peek32(STACK_TOP - 4), IDLE);
            EXPECT_EQ(cpu_state.cycles, 1000 + 44 + 10);  // the handler runs in the same step
        } else {
            EXPECT_EQ(cpu_state.pc, IDLE);
            EXPECT_EQ(cpu_state.int_mask, c.mask);
            EXPECT_EQ(cpu_state.a[7], STACK_TOP);
            EXPECT_EQ(cpu_state.cycles, 1010);
        }
    }
}

TEST_F(DispatcherTest, InterruptInUserModeTakesTheSupervisorStack) {
    constexpr uint32_t USER_STACK = 0x10F800;
    cpu_state.flag_s = 0;
    cpu_state.int_mask = 0;
    cpu_state.a[7] = USER_STACK;
    cpu_state.other_sp = STACK_TOP;
    cpu_state.flag_n = 1;
    cpu_state.pending_irq = IRQ_VBLANK;
    exec_run_until(1001);
    EXPECT_EQ(cpu_state.flag_s, 1);
    EXPECT_EQ(cpu_state.a[7], STACK_TOP - 6);
    EXPECT_EQ(cpu_state.other_sp, USER_STACK);
    EXPECT_EQ(peek16(STACK_TOP - 6), 0x0008);  // the user-mode SR with N
    EXPECT_EQ(peek32(STACK_TOP - 4), IDLE);
    EXPECT_EQ(peek32(USER_STACK - 4), 0u);  // nothing on the user stack
    EXPECT_EQ(cpu_state.pc, HANDLER[1]);
}

TEST_F(DispatcherTest, StoppedWaitsUntilAnInterruptIsDeliverable) {
    // Nothing deliverable: time jumps to the target, nothing runs.
    cpu_state.stopped = 1;
    cpu_state.pc = 0x000404;  // after a STOP
    cpu_state.pending_irq = IRQ_RESET;
    exec_run_until(5000);
    EXPECT_EQ(cpu_state.cycles, 5000);
    EXPECT_EQ(cpu_state.stopped, 1u);
    EXPECT_EQ(cpu_state.pc, 0x000404u);
    EXPECT_EQ(cpu_state.native_blocks, 0u);

    // A deliverable level ends the stop; the frame holds the address after the STOP.
    cpu_state.int_mask = 0;
    cpu_state.pending_irq = IRQ_VBLANK;
    exec_run_until(5001);
    EXPECT_EQ(cpu_state.stopped, 0u);
    EXPECT_EQ(peek32(STACK_TOP - 4), 0x000404u);
    EXPECT_EQ(cpu_state.pc, HANDLER[1]);
    EXPECT_EQ(cpu_state.native_blocks, 1u);
}

TEST_F(DispatcherTest, RunTargetLoweredDuringAStepEndsTheRun) {
    clamp_to = 1100;
    build({{IDLE, rec_clamping_spin}});
    cpu_state.pc = IDLE;
    cpu_state.cycles = 1000;
    exec_run_until(1000000);
    EXPECT_EQ(cpu_state.run_target, 1100);
    EXPECT_EQ(cpu_state.cycles, 1100);
    EXPECT_EQ(cpu_state.native_blocks, 1u);
    exec_clamp_run_target(5000);  // not below: nothing changes
    EXPECT_EQ(cpu_state.run_target, 1100);
}

// --- native and interpreted steps ---

TEST_F(DispatcherTest, MissesAreRecordedForJumpsBeyondTenBytesAndBackwards) {
    struct {
        int8_t displacement;
        std::vector<uint32_t> expected;
    } cases[] = {
        {8, {0x001000}},              // target 10 bytes above the branch: straight-line
        {10, {0x001000, 0x00100C}},   // 12 bytes above: a jump
        {-16, {0x001000, 0x000FF2}},  // backwards
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.displacement));
        SetUp();
        uint32_t target = 0x001002 + c.displacement;
        code(0x001000, {op_bra_s(c.displacement)});
        code(target, {OP_JMP_ABS_L, 0x0000, (uint16_t)IDLE});
        cpu_state.pc = 0x001000;
        exec_run_until(1200);
        EXPECT_EQ(misses(), c.expected);
        EXPECT_EQ(cpu_state.interpreted_instructions, 2u);  // the jump into $400 stops the stretch
        EXPECT_EQ(cpu_state.native_blocks, 1u);
        EXPECT_EQ(cpu_state.pc, IDLE);
        EXPECT_GE(cpu_state.cycles, 1200);
    }
}

TEST_F(DispatcherTest, InterpretationStopsWhenFallingThroughIntoARoutine) {
    code(0x001000, {OP_NOP});  // a routine starts at $1002
    cpu_state.pc = 0x001000;
    exec_run_until(1100);
    EXPECT_EQ(cpu_state.interpreted_instructions, 1u);
    EXPECT_EQ(misses(), std::vector<uint32_t>{0x001000});
    EXPECT_EQ(cpu_state.pc, 0x001002u);
    EXPECT_EQ(cpu_state.native_blocks, 1u);
}

TEST_F(DispatcherTest, WorkRamIsInterpretedButNeverAMiss) {
    code(0x100100, {OP_NOP, OP_JMP_ABS_L, 0x0000, 0x1000});
    code(0x001000, {OP_JMP_ABS_L, 0x0000, (uint16_t)IDLE});
    cpu_state.pc = 0x100100;
    exec_run_until(1200);
    EXPECT_EQ(misses(), std::vector<uint32_t>{0x001000});  // the ROM target, not the RAM code
    EXPECT_EQ(cpu_state.interpreted_instructions, 3u);
    EXPECT_EQ(cpu_state.pc, IDLE);
}

TEST_F(DispatcherTest, BankedWindowRoutinesRunOnlyWithBankZero) {
    code(0x200400, {OP_NOP, OP_NOP, op_bra_s(-6)});
    cpu_state.pc = 0x200400;
    exec_run_until(1100);
    EXPECT_EQ(cpu_state.native_blocks, 1u);
    EXPECT_EQ(cpu_state.interpreted_instructions, 0u);

    SetUp();
    code(0x200400, {OP_NOP, OP_NOP, op_bra_s(-6)});
    cpu_state.bank_offset = 0x100000;
    cpu_state.pc = 0x200400;
    exec_run_until(1200);
    EXPECT_EQ(cpu_state.native_blocks, 0u);
    EXPECT_GT(cpu_state.interpreted_instructions, 6u);  // passes $200402, which has a routine
    EXPECT_EQ(misses(), std::vector<uint32_t>{0x200400});
}

TEST_F(DispatcherTest, InterpretedStopLeavesTheProcessorStopped) {
    code(0x001000, {OP_STOP, 0x2000});
    cpu_state.pc = 0x001000;
    exec_run_until(3000);
    EXPECT_EQ(cpu_state.stopped, 1u);
    EXPECT_EQ(cpu_state.pc, 0x001004u);
    EXPECT_EQ(cpu_state.int_mask, 0);
    EXPECT_EQ(cpu_state.cycles, 3000);

    cpu_state.pending_irq = IRQ_VBLANK;
    exec_run_until(3001);
    EXPECT_EQ(cpu_state.stopped, 0u);
    EXPECT_EQ(peek32(STACK_TOP - 4), 0x001004u);
    EXPECT_EQ(cpu_state.pc, HANDLER[1]);
}

TEST_F(DispatcherTest, InterpreterOnlyRunCountsNothing) {
    build({{IDLE, rec_spin<IDLE>}}, 1);
    code(IDLE, {OP_BRA_SELF});
    cpu_state.pc = IDLE;
    exec_run_until(250000);
    EXPECT_GE(cpu_state.cycles, 250000);
    EXPECT_EQ(cpu_state.pc, IDLE);
    EXPECT_EQ(cpu_state.native_blocks, 0u);
    EXPECT_EQ(cpu_state.native_instructions, 0u);
    EXPECT_EQ(cpu_state.interpreted_instructions, 0u);
    EXPECT_EQ(miss_count, 0u);
    for (const profile_entry& entry : profile_table) ASSERT_EQ(entry.count, 0u);
}

// --- other forms of an entry point's address ---

// The 68000 drives 24 address bits, so code reached with bits 31-24 set, at an
// odd address or in a mirror of the system ROM is the code at the entry point;
// but the routine there accepts only the address it is listed at.
constexpr uint32_t ALIASES[] = {0xFF000400, 0x000401, 0xC20400, 0x01C00400};

TEST_F(DispatcherTest, AnAliasOfAnEntryPointIsInterpreted) {
    for (uint32_t alias : ALIASES) {
        SCOPED_TRACE(testing::Message() << std::hex << alias);
        SetUp();
        code(0xC00400, {OP_BRA_SELF});
        cpu_state.pc = alias;
        exec_run_until(1200);
        EXPECT_EQ(cpu_state.native_blocks, 0u);
        EXPECT_EQ(cpu_state.interpreted_instructions, 20u);  // bra.s * at 10 cycles, never left
        EXPECT_EQ(cpu_state.pc, alias);
        EXPECT_EQ(misses(), std::vector<uint32_t>{alias & 0xFFFFFE});  // by slot, as any miss
    }
}

TEST_F(DispatcherTest, InterpretationPassesAliasesAndStopsAtTheEntryPoint) {
    struct {
        uint32_t target;
        bool stops;
    } cases[] = {
        {ALIASES[0], false}, {ALIASES[1], false}, {ALIASES[2], false}, {ALIASES[3], false},
        {0x000400, true},    {0xC00400, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.target);
        SetUp();
        code(0xC00400, {OP_BRA_SELF});
        code(0x100100, {OP_JMP_ABS_L, (uint16_t)(c.target >> 16), (uint16_t)c.target});
        cpu_state.pc = 0x100100;
        exec_run_until(1200);
        EXPECT_EQ(cpu_state.native_blocks, c.stops ? 1u : 0u);
        EXPECT_EQ(cpu_state.interpreted_instructions, c.stops ? 1u : 20u);  // the JMP, then bra.s * to the target
        EXPECT_EQ(cpu_state.pc, c.target);
    }
}

// --- a routine entered at an address it does not contain ---

TEST_F(DispatcherTest, RoutineListedAtAnAddressItDoesNotContainEndsTheProcess) {
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    struct {
        uint32_t listed;
        recompiled_routine routine;
        const char* message;
    } cases[] = {
        {0x000402, rec_spin<IDLE>, "fatal: recompiled routine entered at \\$000402, which it does not contain\n"},
        {0xC00402, rec_spin<0xC00400>, "fatal: recompiled routine entered at \\$C00402, which it does not contain\n"},
        {0x200404, rec_spin<0x200400>, "fatal: recompiled routine entered at \\$200404, which it does not contain\n"},
    };
    for (const auto& c : cases) {
        build({{c.listed, c.routine}});
        cpu_state.pc = c.listed;
        EXPECT_DEATH(exec_run_until(2000), c.message);
    }
}

}  // namespace
