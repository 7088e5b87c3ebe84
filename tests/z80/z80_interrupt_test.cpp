// Power-on state, interrupt acceptance, the EI delay, NMI, HALT and the
// T-state counter's wrap.
#include "z80_machine.h"

using Z80Interrupts = Z80Machine;

TEST_F(Z80Interrupts, InitGivesPowerOnStateAndKeepsSpareControlBits) {
    z.control = 0xFF;
    z.PC = 0x1234;
    z.t_states = 99;
    z80_init(&z);
    EXPECT_EQ(z.read_byte, nullptr);
    EXPECT_EQ(z.port_out, nullptr);
    EXPECT_EQ(z.callback_context, 0u);
    EXPECT_EQ(z.PC, 0);
    EXPECT_EQ(z.SP, 0xFFFF);
    EXPECT_EQ(z.A, 0xFF);
    EXPECT_EQ(z.flag_byte, 0xFF);
    EXPECT_EQ(z80_get_f(&z), 0xFF);
    EXPECT_EQ(z.t_states, 0u);
    EXPECT_EQ(z.interrupt_mode, 0);
    EXPECT_EQ(z.control, 0xE0);  // bits 5-7 untouched
}

TEST_F(Z80Interrupts, EiDelaysAcceptanceByOneInstruction) {
    load(0x0000, {0xED, 0x56, 0xFB, 0x00, 0x00});  // IM 1; EI; NOP; NOP
    step();
    z.control |= Z80_INT_PENDING;
    EXPECT_EQ(step(), 4u);  // EI: not yet
    EXPECT_EQ(z.PC, 3);
    EXPECT_EQ(z.control, Z80_IFF1 | Z80_IFF2 | Z80_INT_PENDING);
    EXPECT_EQ(step(), 4u + 13u);  // the NOP completes, then the IRQ
    EXPECT_EQ(z.PC, 0x0038);
    EXPECT_EQ(z.WZ, 0x0038);
    EXPECT_EQ(stacked_word(), 0x0004);
    EXPECT_EQ(z.control, 0);
}

TEST_F(Z80Interrupts, RunOfEisKeepsDeferring) {
    load(0x0000, {0xED, 0x56, 0xFB, 0xFB, 0xFB, 0x00});
    step();
    z.control |= Z80_INT_PENDING;
    step();
    step();
    step();
    EXPECT_EQ(z.PC, 5);
    step();
    EXPECT_EQ(z.PC, 0x0038);
}

TEST_F(Z80Interrupts, IrqEndsHaltAndPushesAddressAfterHalt) {
    load(0x0100, {0xFB, 0x76});  // EI; HALT
    z.PC = 0x0100;
    z.interrupt_mode = 1;
    z.control |= Z80_INT_PENDING;
    step();
    EXPECT_EQ(step(), 4u + 13u);
    EXPECT_EQ(z.PC, 0x0038);
    EXPECT_EQ(stacked_word(), 0x0102);
    EXPECT_FALSE(z.control & Z80_HALTED);
}

TEST_F(Z80Interrupts, HaltedStepsAreNopsWithoutFetch) {
    load(0x0200, {0x76});
    z.PC = 0x0200;
    z.control |= Z80_INT_PENDING;  // iff1 is clear: stays halted
    step();
    ASSERT_TRUE(z.control & Z80_HALTED);
    memory[0x0201] = 0x3C;  // INC A, never fetched while halted
    for (int i = 0; i < 3; i++) {
        uint8_t r = z.R;
        EXPECT_EQ(step(), 4u);
        EXPECT_EQ((z.R - r) & 0x7F, 1);
        EXPECT_EQ(z.PC, 0x0201);
        EXPECT_TRUE(z.control & Z80_HALTED);
    }
    EXPECT_EQ(z.A, 0xFF);
}

TEST_F(Z80Interrupts, NmiWaitsForTheStepInWhichEiDelayExpires) {
    load(0x0000, {0xFB, 0x00});
    z80_pulse_nmi(&z);
    z80_pulse_nmi(&z);  // twice before the step: one NMI
    EXPECT_EQ(step(), 4u);
    EXPECT_EQ(z.PC, 1);
    EXPECT_TRUE(z.control & Z80_NMI_PENDING);
    EXPECT_EQ(step(), 4u + 11u);
    EXPECT_EQ(z.PC, 0x0066);
    EXPECT_FALSE(z.control & Z80_NMI_PENDING);
    EXPECT_EQ(step(), 4u);  // only one NMI
    EXPECT_EQ(z.PC, 0x0067);
}

TEST_F(Z80Interrupts, NmiKeepsIff2AndRetnRestoresIff1) {
    load(0x0000, {0x00});
    load(0x0066, {0xED, 0x45});  // RETN
    z.control |= Z80_IFF1 | Z80_IFF2;
    z80_pulse_nmi(&z);
    uint8_t r = z.R;
    step();
    EXPECT_EQ((z.R - r) & 0x7F, 2);  // the NOP and the acceptance
    EXPECT_EQ(z.PC, 0x0066);
    EXPECT_EQ(z.control & (Z80_IFF1 | Z80_IFF2), Z80_IFF2);
    EXPECT_EQ(step(), 14u);
    EXPECT_EQ(z.PC, 0x0001);
    EXPECT_TRUE(z.control & Z80_IFF1);
}

TEST_F(Z80Interrupts, NmiWinsOverIrqWhichStaysPending) {
    load(0x0000, {0x00});
    load(0x0066, {0x00, 0xED, 0x45});  // NOP; RETN
    z.interrupt_mode = 1;
    z.control |= Z80_IFF1 | Z80_IFF2;
    z.control |= Z80_INT_PENDING;
    z80_pulse_nmi(&z);
    step();
    EXPECT_EQ(z.PC, 0x0066);
    EXPECT_TRUE(z.control & Z80_INT_PENDING);
    step();  // iff1 is clear in the handler
    EXPECT_EQ(z.PC, 0x0067);
    step();  // RETN sets iff1 again, and the IRQ is taken at its end
    EXPECT_EQ(z.PC, 0x0038);
    EXPECT_EQ(stacked_word(), 0x0001);
    EXPECT_FALSE(z.control & Z80_INT_PENDING);
}

TEST_F(Z80Interrupts, Mode0WithZeroDataIsANopWithInterruptsOff) {
    load(0x0000, {0x00});
    z.control |= Z80_IFF1 | Z80_IFF2;
    z.control |= Z80_INT_PENDING;
    uint8_t r = z.R;
    EXPECT_EQ(step(), 4u + 15u);
    EXPECT_EQ(z.PC, 1);
    EXPECT_EQ(z.SP, 0xFFFF);
    EXPECT_EQ((z.R - r) & 0x7F, 3);
    EXPECT_EQ(z.control, 0);
}

TEST_F(Z80Interrupts, Mode2ReadsTheVectorFromTheTable) {
    load(0x0300, {0x00});
    load(0x1200, {0x34, 0x56});
    z.PC = 0x0300;
    z.I = 0x12;
    z.interrupt_mode = 2;
    z.control |= Z80_IFF1 | Z80_IFF2;
    z.control |= Z80_INT_PENDING;
    EXPECT_EQ(step(), 4u + 19u);
    EXPECT_EQ(z.PC, 0x5634);
    EXPECT_EQ(z.WZ, 0x5634);
    EXPECT_EQ(stacked_word(), 0x0301);
    // A device byte with bit 0 set is used as it is.
    z.interrupt_data = 0x01;
    load(0x1202, {0x78});
    load(0x5634, {0x00});
    z.control |= Z80_IFF1;
    z.control |= Z80_INT_PENDING;
    step();
    EXPECT_EQ(z.PC, 0x7856);
}

TEST_F(Z80Interrupts, DiClearsBothFlipFlops) {
    load(0x0000, {0xF3});
    z.control |= Z80_IFF1 | Z80_IFF2;
    z.interrupt_mode = 1;
    z.control |= Z80_INT_PENDING;
    step();
    EXPECT_EQ(z.PC, 1);
    EXPECT_EQ(z.control & (Z80_IFF1 | Z80_IFF2), 0);
}

TEST_F(Z80Interrupts, TStateDifferenceSurvivesTheWrap) {
    load(0x0000, {0x00, 0xC3, 0x00, 0x00});  // NOP; JP 0
    z.t_states = 0xFFFFFFFE;
    uint32_t before = z.t_states;
    z80_step(&z);
    EXPECT_EQ(z.t_states, 2u);
    EXPECT_EQ(uint32_t(z.t_states - before), 4u);
}

TEST_F(Z80Interrupts, RCountsOnlyItsLowSevenBits) {
    load(0x0000, {0x00, 0xED, 0x4F, 0x00, 0xED, 0x5F});  // NOP; LD R,A; NOP; LD A,R
    z.R = 0x7F;
    step();
    EXPECT_EQ(z.R, 0x00);
    z.A = 0x80 | 0x7E;
    step();
    EXPECT_EQ(z.R, 0xFE);  // LD R,A writes all eight bits
    step();
    EXPECT_EQ(z.R, 0x80 | 0x7F);
    z.control |= Z80_IFF2;
    step();
    EXPECT_EQ(z.A, 0x81);  // after both increments of LD A,R, bit 7 kept
}
