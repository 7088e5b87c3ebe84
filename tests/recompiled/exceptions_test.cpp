// Exceptions raised by the fixture routines (CHK, division by zero, data in
// the vector area), and bit and decimal instructions through routines.
#include <vector>

#include "fixture_machine.h"

using namespace rec_test;

using Exceptions = RecompiledTest;
using BitsAndDecimal = RecompiledTest;

namespace {

constexpr int64_t EXCEPTION = 34;
constexpr int64_t JMP_A6 = 8;

}  // namespace

TEST_F(Exceptions, ChkTrapsOutsideItsBoundAndSetsNOnlyWhenItDoes) {
    const struct {
        uint16_t value, bound;
        int n_before;
        bool traps;
        int n, z;
    } cases[] = {
        {0xFFFF, 10, 0, true, 1, 0},  // -1 < 0
        {0, 0, 1, false, 1, 1},       // in bounds: N keeps its value
        {5, 0xFFFD, 1, true, 0, 0},   // 5 > -3
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        SetUp();
        cpu_state.d[0] = 0xABCD0000 | c.value;
        cpu_state.d[1] = c.bound;
        set_flags(1, c.n_before, 0, 1, 1);
        run(CHK_REGISTER);
        EXPECT_EQ(cpu_state.flag_n, c.n);
        EXPECT_EQ(cpu_state.flag_z, c.z);
        EXPECT_EQ(cpu_state.flag_v, 0);
        EXPECT_EQ(cpu_state.flag_c, 0);
        EXPECT_EQ(cpu_state.flag_x, 1);
        if (c.traps) {
            EXPECT_EQ(cpu_state.pc, HANDLER);
            EXPECT_EQ(peek32(STACK - 4), CHK_REGISTER + 2);  // the next instruction
            EXPECT_EQ(cycles(), 10 + EXCEPTION);
        } else {
            EXPECT_EQ(cpu_state.pc, RETURN);
            EXPECT_EQ(cycles(), 10 + JMP_A6);
        }
    }
    // The address after a CHK is an entry point, for the handler's return.
    EXPECT_NE(routine_at(CHK_REGISTER + 2), nullptr);
}

TEST_F(Exceptions, ChkMakesItsOperandAccessBeforeTrapping) {
    poke16(DATA, 2);
    cpu_state.a[5] = DATA + 2;
    cpu_state.d[5] = 7;
    run(CHK_PREDECREMENT);
    EXPECT_EQ(cpu_state.a[5], DATA);
    EXPECT_EQ(cpu_state.pc, HANDLER);
    ASSERT_FALSE(accesses.empty());
    EXPECT_EQ(accesses[0], read_access(2, DATA, 2));
}

TEST_F(Exceptions, DivisionByZeroChangesNothingButTraps) {
    cpu_state.d[0] = 0x12345678;
    cpu_state.d[1] = 0xFFFF0000;  // a zero divisor word
    set_flags(1, 0, 1, 0, 1);
    run(DIVU_REGISTER);
    EXPECT_EQ(cpu_state.d[0], 0x12345678u);
    EXPECT_EQ(cpu_compose_sr() & 0x1F, 0x15);
    EXPECT_EQ(cpu_state.pc, HANDLER);
    EXPECT_EQ(peek32(STACK - 4), DIVU_REGISTER + 2);
    EXPECT_EQ(cycles(), 140 + EXCEPTION);
    EXPECT_NE(routine_at(DIVU_REGISTER + 2), nullptr);
}

TEST_F(Exceptions, TheVectorAreaTranslatedAsCode) {
    // $000000: ORI.B #$00,D0 (the stack pointer's words), then at $000004 a
    // word no instruction claims (the reset PC's high word).
    cpu_state.d[0] = 0x80;
    set_flags(0, 0, 1, 1, 1);
    run(0x000000);
    EXPECT_EQ(cpu_state.d[0], 0x80u);
    EXPECT_EQ(cpu_state.flag_n, 1);
    EXPECT_EQ(cpu_state.flag_z, 0);
    EXPECT_EQ(cpu_state.flag_v, 0);
    EXPECT_EQ(cpu_state.flag_c, 0);
    EXPECT_EQ(instructions(), 2u);
    EXPECT_EQ(cycles(), 8 + EXCEPTION);
    EXPECT_EQ(peek32(STACK - 4), 0x000004u);
    EXPECT_EQ(cpu_state.pc, HANDLER);

    // $000002: a line-F word, no cycles of its own.
    SetUp();
    run(0x000002);
    EXPECT_EQ(instructions(), 1u);
    EXPECT_EQ(cycles(), EXCEPTION);
    EXPECT_EQ(peek32(STACK - 4), 0x000002u);
}

TEST_F(BitsAndDecimal, AbcdOnA7StepsByTwoBeforeEachRead) {
    poke8(STACK - 2, 0x15);
    poke8(STACK - 4, 0x27);
    run(ABCD_A7);
    std::vector<bus_access> expected = {read_access(1, STACK - 2, 0x15), read_access(1, STACK - 4, 0x27),
                                        write_access(1, STACK - 4, 0x42)};
    EXPECT_EQ(accesses, expected);
    EXPECT_EQ(cpu_state.a[7], STACK - 4);
}

TEST_F(BitsAndDecimal, NbcdOfARegister) {
    const struct {
        uint8_t value;
        int x_before;
        uint8_t result;
        int x, n, v, z;
    } cases[] = {
        {0x00, 0, 0x00, 0, 1, 0, 1},  // nothing written, Z kept
        {0xFF, 1, 0xFF, 0, 1, 0, 1},  // nothing written, Z kept
        {0x10, 0, 0x90, 1, 1, 0, 0},
        {0xA0, 0, 0x00, 1, 0, 0, 1},  // a zero result keeps Z
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        SetUp();
        cpu_state.d[0] = 0x12345600 | c.value;
        set_flags(c.x_before, 0, 1, 1, 0);
        run(NBCD_REGISTER);
        EXPECT_EQ(cpu_state.d[0], 0x12345600u | c.result);
        EXPECT_EQ(cpu_state.flag_x, c.x);
        EXPECT_EQ(cpu_state.flag_c, c.x);
        EXPECT_EQ(cpu_state.flag_n, c.n);
        EXPECT_EQ(cpu_state.flag_v, c.v);
        EXPECT_EQ(cpu_state.flag_z, c.z);
    }
}

TEST_F(BitsAndDecimal, BitNumbersCountModuloTheOperandWidth) {
    // BTST #33,D0 tests bit 1; only Z changes.
    for (uint32_t d0 : {2u, 0xFFFFFFFDu}) {
        SetUp();
        cpu_state.d[0] = d0;
        set_flags(1, 1, 0, 1, 1);
        run(BTST_33);
        EXPECT_EQ(cpu_state.flag_z, d0 == 2 ? 0 : 1);
        EXPECT_EQ(cpu_compose_sr() & 0x1B, 0x1B);
    }
    // BSET #9 on a memory byte sets bit 1; Z shows its old value.
    poke8(DATA, 0x00);
    cpu_state.a[1] = DATA;
    run(BSET_9);
    EXPECT_EQ(peek8(DATA), 0x02);
    EXPECT_EQ(cpu_state.flag_z, 1);
    run(BSET_9);
    EXPECT_EQ(peek8(DATA), 0x02);
    EXPECT_EQ(cpu_state.flag_z, 0);
}

TEST_F(BitsAndDecimal, AbcdChainKeepsZOnlyWhenEveryByteIsZero) {
    for (uint32_t d3 : {0u, 1u}) {
        SetUp();
        cpu_state.d[3] = d3;
        set_flags(0, 0, 1, 0, 0);
        run(ABCD_CHAIN);
        EXPECT_EQ(cpu_state.flag_z, d3 == 0 ? 1 : 0);
    }
}
