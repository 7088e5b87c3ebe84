// Interrupts, STOP, the execute budget, end_timeslice, exceptions' stack
// frames and the register numbers of interp_set_reg / interp_get_reg.
#include "kit_harness.h"

namespace {

// The tests add to these to name other registers: D0 + 1 is D1, and A7 lies seven above A0.
constexpr int D0 = INTERP_REG_D0, A7 = INTERP_REG_A0 + 7, PC = INTERP_REG_PC, SR = INTERP_REG_SR;
constexpr int USP = INTERP_REG_USP, SSP = INTERP_REG_SSP;
constexpr uint16_t NOP = 0x4E71;

// The interrupt comes before the first instruction, so the NOP at TEST_CODE has not run and its
// address is the one pushed. The 44 cycles do not end the execute: one NOP of the handler still
// runs, although the budget is only 1.
TEST_F(KitTest, InterruptAboveTheMaskIsTakenAtTheStartOfAnExecute) {
    load_words(TEST_CODE, {NOP});
    load_words(TEST_HANDLER, {NOP});
    // Autovector n is vector 24 + n, so level 1 is at 25 * 4 = $64.
    poke32(0x64, TEST_HANDLER);  // level 1 autovector
    interp_set_reg(SR, 0x2000);
    interp_set_irq(1);
    EXPECT_EQ(interp_execute(1), 44 + 4);
    EXPECT_EQ(interp_get_reg(PC), TEST_HANDLER + 2);
    // The mask rises to the accepted level, 0 to 1, while the frame keeps the SR from before,
    // $2000.
    EXPECT_EQ(interp_get_reg(SR), 0x2100u);
    // The frame is six bytes: SR as a word at the new A7, then PC as a long two bytes above it.
    EXPECT_EQ(interp_get_reg(A7), TEST_STACK - 6);
    EXPECT_EQ(peek16(TEST_STACK - 6), 0x2000);
    EXPECT_EQ(peek32(TEST_STACK - 4), TEST_CODE);
}

// Mask 3 blocks level 3, since a level has to be above the mask. The 4 cycles are the NOP alone,
// with no 44 for an exception.
TEST_F(KitTest, LevelAtTheMaskIsNotTaken) {
    load_words(TEST_CODE, {NOP});
    interp_set_reg(SR, 0x2300);
    interp_set_irq(3);
    EXPECT_EQ(interp_execute(1), 4);
    EXPECT_EQ(interp_get_reg(PC), TEST_CODE + 2);
}

// Level 2 is raised while the mask still blocks it. The MOVE to SR lowers the mask to 0, and the
// interrupt follows before the NOP, whose address is pushed.
TEST_F(KitTest, InterruptIsTakenRightAfterAnSrChangeThatUnmasksIt) {
    load_words(TEST_CODE, {0x46FC, 0x2000, NOP});  // move #$2000,sr
    poke32(0x68, TEST_HANDLER);                    // level 2 autovector
    interp_set_irq(2);
    // Here the interrupt follows an instruction that has already used the budget, so the execute
    // returns with PC at the handler and none of its code run.
    EXPECT_EQ(interp_execute(1), 16 + 44);
    EXPECT_EQ(interp_get_reg(PC), TEST_HANDLER);
    EXPECT_EQ(peek32(TEST_STACK - 4), TEST_CODE + 4);
    EXPECT_EQ(interp_get_reg(SR), 0x2200u);
}

// STOP loads SR with $2000, which opens the mask to all levels, but no level is raised yet, so the
// wait begins. Autovector 1 is not set here: the test relies on the fixture having TEST_HANDLER
// there.
TEST_F(KitTest, StopWaitsAndAnInterruptEndsTheWait) {
    load_words(TEST_CODE, {0x4E72, 0x2000, NOP});  // stop #$2000
    load_words(TEST_HANDLER, {NOP});
    EXPECT_EQ(interp_execute(1000), 4);  // the execute ends at the STOP
    EXPECT_EQ(interp_is_stopped(), 1);
    EXPECT_EQ(interp_get_reg(PC), TEST_CODE + 4);
    // A stopped execute reports its whole budget as used while PC stays put, so a caller that adds
    // up cycles still moves forward in time.
    EXPECT_EQ(interp_execute(500), 500);  // stopped: the budget passes idle
    EXPECT_EQ(interp_get_reg(PC), TEST_CODE + 4);
    interp_set_irq(1);
    // As at the start of any execute, the interrupt costs 44 and one handler instruction follows.
    EXPECT_EQ(interp_execute(1), 44 + 4);
    EXPECT_EQ(interp_is_stopped(), 0);
    EXPECT_EQ(peek32(TEST_STACK - 4), TEST_CODE + 4);  // the frame holds the address after the STOP
    EXPECT_EQ(interp_get_reg(PC), TEST_HANDLER + 2);
}

// Level 1 is already raised when STOP loads mask 0, so the exception is part of the same execute
// and the stopped state is gone on return. No handler instruction runs, because STOP's 4 cycles
// have used the budget.
TEST_F(KitTest, StopWithADeliverableLevelTakesTheInterruptAtOnce) {
    load_words(TEST_CODE, {0x4E72, 0x2000});
    interp_set_irq(1);
    EXPECT_EQ(interp_execute(1), 4 + 44);
    EXPECT_EQ(interp_is_stopped(), 0);
    EXPECT_EQ(interp_get_reg(PC), TEST_HANDLER);
}

// The two setters change the state directly, without a STOP instruction being run.
TEST_F(KitTest, StoppedStateAccessors) {
    interp_set_stopped();
    EXPECT_EQ(interp_is_stopped(), 1);
    interp_clear_stopped();
    EXPECT_EQ(interp_is_stopped(), 0);
}

TEST_F(KitTest, ExecuteRunsWholeInstructionsUntilTheBudgetIsUsed) {
    load_words(TEST_CODE, {NOP, NOP, NOP, NOP, 0x3010, NOP});
    // The budget is checked between instructions, so the last one may overrun it: after two NOPs 8
    // of 10 cycles are used, and the third brings the total to 12.
    EXPECT_EQ(interp_execute(10), 12);  // three NOPs
    EXPECT_EQ(interp_execute(5), 12);   // a NOP is 4: the MOVE.W (A0),D0 follows
    EXPECT_EQ(interp_execute(1), 4);    // exactly one instruction
    EXPECT_EQ(interp_get_reg(PC), TEST_CODE + 12);
}

TEST_F(KitTest, EndTimesliceFromACallbackEndsAfterTheCurrentInstruction) {
    interp_set_reg(INTERP_REG_A0, 0x100000);
    load_words(TEST_CODE, {NOP, 0x3080, NOP, NOP});  // nop; move.w d0,(a0); nop; nop
    // The first NOP makes no data access, so the write of the MOVE is the first to get here. The
    // call comes in the middle of that instruction, which still completes and is charged in full.
    on_bus_call = [](const bus_call&) { interp_end_timeslice(); };
    EXPECT_EQ(interp_execute(1000), 4 + 8);
    EXPECT_EQ(interp_get_reg(PC), TEST_CODE + 4);
}

TEST_F(KitTest, PrivilegedInstructionInUserStateTakesVector8WithItsOwnAddress) {
    // S has to be 0 before SSP is set below. While S is 1, SSP names A7 itself, and the two writes
    // would hit the same register.
    interp_set_reg(SR, 0x0000);
    interp_set_reg(A7, 0x20000);         // user stack pointer
    interp_set_reg(SSP, TEST_STACK);     // supervisor stack pointer
    load_words(TEST_CODE, {0x46C0});     // move.w d0,sr
    poke32(8 * 4, TEST_HANDLER);
    interp_execute(1);
    EXPECT_EQ(interp_get_reg(PC), TEST_HANDLER);
    EXPECT_EQ(interp_get_reg(A7), TEST_STACK - 6);
    EXPECT_EQ(interp_get_reg(USP), 0x20000u);
    // The frame holds the address of the refused instruction, not of the next one as with TRAP,
    // and the SR from before S was set.
    EXPECT_EQ(peek32(TEST_STACK - 4), TEST_CODE);
    EXPECT_EQ(peek16(TEST_STACK - 6), 0x0000);
    EXPECT_EQ(interp_get_reg(SR), 0x2000u);
}

// Clearing bit 13 with $DFFF turns SR $2700 into $0700. Unlike a write through interp_set_reg, the
// instruction exchanges the pointers: A7 becomes the user value, and the supervisor value is kept
// under SSP.
TEST_F(KitTest, InterpretedSrWriteLeavingSupervisorStateSwapsStackPointers) {
    interp_set_reg(USP, 0x20000);
    load_words(TEST_CODE, {0x027C, 0xDFFF});  // andi.w #$dfff,sr
    interp_execute(1);
    EXPECT_EQ(interp_get_reg(A7), 0x20000u);
    EXPECT_EQ(interp_get_reg(SSP), TEST_STACK);
    EXPECT_EQ(interp_get_reg(SR), 0x0700u);
}

// There are two stored pointers, A7 and the other one, and S only decides which of them the names
// USP and SSP reach. A caller that changes S through interp_set_reg must therefore set the
// pointers itself, after the SR.
TEST_F(KitTest, SetRegSrMovesNoStackPointer) {
    interp_set_reg(USP, 0x20000);
    interp_set_reg(SR, 0x0000);  // S goes to 0; A7 keeps the value it had
    EXPECT_EQ(interp_get_reg(A7), TEST_STACK);
    EXPECT_EQ(interp_get_reg(USP), TEST_STACK);   // A7 itself while S = 0
    EXPECT_EQ(interp_get_reg(SSP), 0x20000u);     // the other one
    interp_set_reg(SSP, 0x30000);
    interp_set_reg(USP, 0x40000);
    EXPECT_EQ(interp_get_reg(A7), 0x40000u);
    interp_set_reg(SR, 0xA71F);
    EXPECT_EQ(interp_get_reg(SR), 0xA71Fu);
    EXPECT_EQ(interp_get_reg(SSP), 0x40000u);  // A7 itself while S = 1
}

// $A71F is what remains: T in bit 15, S in bit 13, the mask in bits 10 to 8 and the five flags in
// bits 4 to 0.
TEST_F(KitTest, SrBitsOutsideTheDefinedOnesNeverComeBack) {
    interp_set_reg(SR, 0xFFFF);
    EXPECT_EQ(interp_get_reg(SR), 0xA71Fu);
}

// The NOP is found although PC has $01 in its top byte, since only the low 24 bits address memory.
// The step to the next instruction keeps that byte.
TEST_F(KitTest, PcKeepsItsUpperByteAndFetchesUse24Bits) {
    load_words(TEST_CODE, {NOP});
    interp_set_reg(PC, 0x01000000 | TEST_CODE);
    EXPECT_EQ(interp_execute(1), 4);
    EXPECT_EQ(interp_get_reg(PC), 0x01000000u | (TEST_CODE + 2));
}

TEST_F(KitTest, DataAndAddressRegisterNumbers) {
    // Register r gets $1000 * r + 7, a different value for each, so a mixed-up number shows. The
    // loop relies on A0 to A7 following D7 directly.
    for (int r = 0; r < 16; r++) interp_set_reg(D0 + r, 0x1000u * (uint32_t)r + 7);
    load_words(TEST_CODE, {0xD081});  // add.l d1,d0
    interp_execute(1);
    EXPECT_EQ(interp_get_reg(D0), 7u + 0x1007u);
    EXPECT_EQ(interp_get_reg(INTERP_REG_A0 + 3), 0xB007u);  // register 11
}

// TRAP pushes the address after itself. The frame goes to the supervisor stack, and the user
// pointer stays at $20000 with nothing pushed on it.
TEST_F(KitTest, ExceptionInUserStateUsesTheSupervisorStack) {
    interp_set_reg(SR, 0x0000);
    interp_set_reg(A7, 0x20000);
    interp_set_reg(SSP, TEST_STACK);
    load_words(TEST_CODE, {0x4E4F});  // trap #15
    interp_execute(1);
    EXPECT_EQ(interp_get_reg(A7), TEST_STACK - 6);
    EXPECT_EQ(interp_get_reg(USP), 0x20000u);
    EXPECT_EQ(peek32(TEST_STACK - 4), TEST_CODE + 2);
    EXPECT_EQ(interp_get_reg(SR), 0x2000u);
}

TEST_F(KitTest, IllegalLineAAndLineFPushTheirOwnAddress) {
    for (uint16_t word : {0x4AFC, 0xA123, 0xF000, 0x4E74}) {
        // The previous pass left PC in the handler and a frame on the stack, so the fixture's
        // start state is set up again for each word.
        SetUp();
        load_words(TEST_CODE, {word});
        interp_execute(1);
        EXPECT_EQ(peek32(TEST_STACK - 4), TEST_CODE) << std::hex << word;
    }
}

// D1, the divisor, is not set here and must be 0 from the fixture. SR starts with all five flags
// set, so a flag cleared before the push would show in the frame.
TEST_F(KitTest, DivideByZeroChangesNothingAndPushesTheNextAddress) {
    interp_set_reg(D0, 0x12345678);
    interp_set_reg(SR, 0x271F);
    load_words(TEST_CODE, {0x80C1});  // divu.w d1,d0
    interp_execute(1);
    EXPECT_EQ(interp_get_reg(D0), 0x12345678u);
    EXPECT_EQ(peek16(TEST_STACK - 6), 0x271F);
    EXPECT_EQ(peek32(TEST_STACK - 4), TEST_CODE + 2);
    EXPECT_EQ(interp_get_reg(PC), TEST_HANDLER);
}

// The operands are signed words: $FFFF is -1 and $FFFD is -3, so 5 is above the bound. In the
// trapping rows sr_in starts N at the opposite of the expected value, so that N must really be
// written.
TEST_F(KitTest, ChkSetsNOnlyWhenItTraps) {
    struct { uint16_t dn, bound; uint16_t sr_in; bool traps; uint16_t ccr; } cases[] = {
        {0xFFFF, 10, 0x2700, true, 0x08},   // below zero: N = 1
        {0, 0, 0x2708, false, 0x0C},        // no trap: Z = 1, N kept
        {5, 0xFFFD, 0x2708, true, 0x00},    // above the bound: N = 0
    };
    for (auto& c : cases) {
        SetUp();
        interp_set_reg(D0 + 1, c.dn);
        interp_set_reg(D0 + 2, c.bound);
        interp_set_reg(SR, c.sr_in);
        load_words(TEST_CODE, {0x4382});  // chk.w d2,d1
        interp_execute(1);
        // CHK pushes a frame and goes to the handler only when it traps, so PC alone tells the two
        // outcomes apart.
        EXPECT_EQ(interp_get_reg(PC) == TEST_HANDLER, c.traps);
        uint16_t ccr = (uint16_t)interp_get_reg(SR);
        EXPECT_EQ(ccr & 0x1F, c.ccr) << c.dn << " " << c.bound;
    }
}

// The pushed long is TEST_STACK itself, not TEST_STACK - 4. A7 then drops by 4 for the push and by
// 8 more for the displacement $FFF8.
TEST_F(KitTest, LinkA7PushesItsValueBeforeTheDecrement) {
    load_words(TEST_CODE, {0x4E57, 0xFFF8});  // link a7,#-8
    interp_execute(1);
    EXPECT_EQ(peek32(TEST_STACK - 4), TEST_STACK);
    EXPECT_EQ(interp_get_reg(A7), TEST_STACK - 4 - 8);
}

}  // namespace
