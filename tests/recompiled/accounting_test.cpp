// Cycle and instruction accounting of the fixture routines: the charges of the
// timing table as performed, where the routines differ from the interpreter
// (MULU/MULS, Scc on a register, exceptions), and charges in place before the
// access that can see them.
#include "fixture_machine.h"

using namespace rec_test;

using Accounting = RecompiledTest;

namespace {

constexpr int64_t JMP_A6 = 8;
constexpr int64_t RTS = 16;
constexpr int64_t EXCEPTION = 34;

// Raster line field of the mode register for a line, as the video registers compose it.
constexpr uint32_t line_field(int line) { return (uint32_t)(0x100 + line) << 7; }

}  // namespace

TEST_F(Accounting, ReturnsAndCalls) {
    cpu_state.a[7] = STACK - 4;
    poke32(STACK - 4, RETURN);
    run(LEAF);
    EXPECT_EQ(cycles(), RTS);
    EXPECT_EQ(instructions(), 1u);

    SetUp();
    run(CALL);
    EXPECT_EQ(cycles(), 18);
    EXPECT_EQ(instructions(), 1u);
}

TEST_F(Accounting, RowsOfTheTimingTable) {
    const struct {
        uint32_t address;
        const char* instruction;
        int64_t cycles;
    } rows[] = {
        {0x1C00, "lea d16(pc),a0", 8},
        {0x1C06, "tst.b d16(a1)", 12},
        {0x1C0C, "cmp.l d16(a1),d0", 18},
        {0x1C12, "andi.b #imm,d16(a1)", 20},
        {0x1C1A, "lsr.w #8,d0", 22},
        {0x1C1E, "asl.l d1,d0 with d1 = 4", 8 + 2 * 4},
        {0x1C22, "bset d1,-(a1)", 14},
        {0x1C26, "sbcd -(a1),-(a2)", 18},
        {0x1C2A, "divu.w d16(a1),d0", 148},
        {0x1C30, "chk.w d8(a1,d1.w),d0 not trapping", 20},
        {0x1C36, "movem.l (a7)+ of nine registers", 84},
        {0x1C3C, "movea.l #imm,a0", 12},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.instruction);
        SetUp();
        cpu_state.a[1] = DATA;
        cpu_state.a[2] = DATA + 0x100;
        cpu_state.d[0] = 7;
        cpu_state.d[1] = 4;
        poke16(DATA + 4, 3);  // divisor, then the CHK bound at 2 + d1
        poke16(DATA + 6, 100);
        run(row.address);
        EXPECT_EQ(cycles(), row.cycles + JMP_A6);
        EXPECT_EQ(instructions(), 2u);
        EXPECT_EQ(cpu_state.pc, RETURN);
    }
}

TEST_F(Accounting, DataDependentTimes) {
    // A register count costs 2 per step up to 63; its low six bits count.
    const struct {
        uint32_t count;
        int64_t cycles;
        uint32_t d4;
    } shifts[] = {{63, 6 + 126, 0}, {64, 6, 0x1234}, {1, 8, 0x2468}};
    for (const auto& s : shifts) {
        SCOPED_TRACE(s.count);
        SetUp();
        cpu_state.d[0] = s.count;
        cpu_state.d[4] = 0x1234;
        cpu_state.a[7] = STACK - 4;
        run(ASL_REGISTER);
        EXPECT_EQ(cycles(), s.cycles + RTS);
        EXPECT_EQ(cpu_state.d[4], s.d4);
    }

    // MULU and MULS charge their base time whatever the operand.
    for (uint32_t fixture : {MULU_34, MULU_46}) {
        SetUp();
        cpu_state.d[6] = 3;
        cpu_state.a[7] = STACK - 4;
        run(fixture);
        EXPECT_EQ(cycles(), 42 + RTS);
    }
    for (uint16_t word : {0x0000, 0xFFFF, 0x5555}) {
        SetUp();
        poke16(DATA, word);
        cpu_state.a[1] = DATA;
        cpu_state.a[7] = STACK - 4;
        run(MULS_POSTINC);
        EXPECT_EQ(cycles(), 42 + RTS);
    }

    // SEQ on a register charges 4 whether the condition holds or not.
    for (int z : {0, 1}) {
        SetUp();
        cpu_state.flag_z = (uint8_t)z;
        cpu_state.a[7] = STACK - 4;
        run(SEQ_REGISTER);
        EXPECT_EQ(cycles(), 4 + RTS);
        EXPECT_EQ(cpu_state.d[0] & 0xFF, z ? 0xFFu : 0u);
    }
}

TEST_F(Accounting, ExceptionsChargeTheBaseValueAndThe34OfTheEntry) {
    const struct {
        uint32_t address;
        int64_t base;
        uint32_t pushed;
    } cases[] = {
        {UNDEFINED_WORD, 0, UNDEFINED_WORD},
        {TRAP_15, 4, TRAP_15 + 2},
        {LINE_A, 4, LINE_A},
        {LINE_F_FREE, 0, LINE_F_FREE},
        {LINE_F_CHARGED, 4, LINE_F_CHARGED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        SetUp();
        run(c.address);
        EXPECT_EQ(cycles(), c.base + EXCEPTION);
        EXPECT_EQ(instructions(), 1u);
        EXPECT_EQ(cpu_state.pc, HANDLER);
        EXPECT_EQ(cpu_state.a[7], STACK - 6);
        EXPECT_EQ(peek32(STACK - 4), c.pushed);
        EXPECT_EQ(peek16(STACK - 6), 0x2700u);
    }
}

TEST_F(Accounting, AReadSeesTheCyclesOfItsInstruction) {
    // MOVE.W $3C0006,D0 at cycle c reads the raster line of c + 16.
    cpu_state.cycles = 20 * 768 - 8;
    cpu_state.a[7] = STACK - 4;
    run(RASTER_READ);
    EXPECT_EQ(cpu_state.d[0] & 0xFF80, line_field(20));

    // Three NOPs and MOVE.W (A2),D0: the NOPs' 12 cycles are in before the read.
    SetUp();
    cpu_state.cycles = 20 * 768 - 20;
    cpu_state.a[2] = 0x3C0006;
    run(MERGED_CHARGES);
    EXPECT_EQ(cpu_state.d[0] & 0xFF80, line_field(20));
    EXPECT_EQ(instructions(), 5u);
    EXPECT_EQ(cycles(), 3 * 4 + 8 + JMP_A6);
}
