// The routines' helper functions on cpu_state: results and flags at the edges
// of their counts and operands.
#include <gtest/gtest.h>

#include "recompiled/rec_runtime.h"

namespace {

// Checks single arithmetic helpers by loading the five condition codes into the global cpu_state,
// calling the helper on literal operands, and comparing both the returned value and the codes left
// behind. No ROM or memory map is needed. The starting codes matter: X is an input to some
// operations, and many other codes start opposite to the expected value, so one that the helper
// fails to write shows up.
struct flags {
    int x, n, z, v, c;
};

void set(flags f) {
    cpu_state.flag_x = (uint8_t)f.x;
    cpu_state.flag_n = (uint8_t)f.n;
    cpu_state.flag_z = (uint8_t)f.z;
    cpu_state.flag_v = (uint8_t)f.v;
    cpu_state.flag_c = (uint8_t)f.c;
}

void expect(flags f) {
    EXPECT_EQ(cpu_state.flag_x, f.x) << "X";
    EXPECT_EQ(cpu_state.flag_n, f.n) << "N";
    EXPECT_EQ(cpu_state.flag_z, f.z) << "Z";
    EXPECT_EQ(cpu_state.flag_v, f.v) << "V";
    EXPECT_EQ(cpu_state.flag_c, f.c) << "C";
}

}  // namespace

TEST(Helpers, WordShiftsByARegister) {
    enum { LSR, LSL, ASL };
    const struct {
        int kind;
        uint16_t value;
        // The whole register value; only its low six bits count, so 64 shifts by 0. From 17 to 63
        // a word has been shifted out entirely and the last bit out is a zero, which clears C and
        // X.
        uint32_t count;
        flags before;
        uint16_t result;
        // For ASL, V records a sign change at any step, not just between operand and result:
        // 0x4001 by 16 ends at 0 with V = 1.
        flags after;
    } cases[] = {
        {LSR, 0x8001, 16, {0, 0, 0, 1, 0}, 0x0000, {1, 0, 1, 0, 1}},   // C = X = old bit 15
        {LSR, 0x8001, 17, {1, 0, 0, 1, 1}, 0x0000, {0, 0, 1, 0, 0}},
        {LSR, 0x8001, 64, {1, 0, 1, 1, 1}, 0x8001, {1, 1, 0, 0, 0}},   // a count of 0: X kept
        {LSR, 0x0003, 1, {0, 0, 0, 0, 0}, 0x0001, {1, 0, 0, 0, 1}},
        {LSL, 0x0001, 16, {0, 0, 0, 0, 0}, 0x0000, {1, 0, 1, 0, 1}},
        {LSL, 0x8000, 0x41, {0, 0, 0, 1, 0}, 0x0000, {1, 0, 1, 0, 1}},  // count & 63 = 1
        {ASL, 0x4001, 16, {0, 0, 0, 0, 0}, 0x0000, {1, 0, 1, 1, 1}},   // C = X = old bit 0, V = 1
        {ASL, 0x4000, 1, {1, 0, 0, 0, 1}, 0x8000, {0, 1, 0, 1, 0}},
        {ASL, 0x0000, 20, {1, 0, 0, 1, 1}, 0x0000, {0, 0, 1, 0, 0}},
        {ASL, 0xC000, 1, {0, 0, 0, 1, 0}, 0x8000, {1, 1, 0, 0, 1}},     // top two bits agree: no overflow
    };
    for (const auto& c : cases) {
        // Prints in decimal with the kind as its enum number: "2 16385 by 16" is ASL of 0x4001.
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.value << " by " << c.count);
        set(c.before);
        uint16_t r = c.kind == LSR ? op_lsr16_reg(c.value, c.count)
                     : c.kind == LSL ? op_lsl16_reg(c.value, c.count)
                                     : op_asl16_reg(c.value, c.count);
        EXPECT_EQ(r, c.result);
        expect(c.after);
    }
}

TEST(Helpers, LongArithmeticShiftLeft) {
    set({1, 0, 0, 0, 1});
    // Bit 0 travels to bit 31, so the sign changes and V is set, while the last bit shifted out is
    // 0.
    EXPECT_EQ(op_asl32_reg(1, 31), 0x80000000u);
    expect({0, 1, 0, 1, 0});
    set({0, 0, 0, 0, 0});
    // At 32 the last bit out is the old bit 0, so C = X = 1; at 33 it is a zero that was shifted
    // in.
    EXPECT_EQ(op_asl32_reg(0x80000001, 32), 0u);
    expect({1, 0, 1, 1, 1});
    set({1, 0, 0, 0, 0});
    EXPECT_EQ(op_asl32_reg(0x80000001, 33), 0u);
    expect({0, 0, 1, 1, 0});
}

TEST(Helpers, RotateRightThroughX) {
    set({1, 0, 0, 0, 0});
    // X and the byte form a nine-bit ring. The set X enters as 0x80 on the first step, and four
    // more steps bring it to 0x08.
    EXPECT_EQ(op_roxr8_reg(0x00, 5), 0x08);
    expect({0, 0, 0, 0, 0});
    // 9 and 18 are full turns of the ring. 64 must be masked to six bits before it is reduced by
    // 9, since 64 modulo 9 would leave a rotation by 1.
    for (uint32_t count : {0u, 9u, 18u, 64u}) {
        SCOPED_TRACE(count);
        set({1, 1, 1, 1, 0});
        EXPECT_EQ(op_roxr8_reg(0x81, count), 0x81);
        expect({1, 1, 0, 0, 1});  // X kept, C = X
    }
}

TEST(Helpers, Decimal) {
    set({1, 0, 1, 0, 0});
    // 99 + 99 + X is 199: digits 99 and a carry.
    EXPECT_EQ(op_abcd8(0x99, 0x99), 0x99);
    expect({1, 1, 0, 1, 1});
    set({0, 1, 1, 1, 0});
    EXPECT_EQ(op_abcd8(0x01, 0x99), 0x00);
    expect({1, 0, 1, 0, 1});  // Z kept
    set({0, 0, 0, 1, 0});
    EXPECT_EQ(op_sbcd8(0x01, 0x00), 0x99);  // destination 0 minus source 1
    expect({1, 1, 0, 0, 1});
    set({1, 0, 1, 0, 0});
    EXPECT_EQ(op_sbcd8(0x00, 0x00), 0x99);  // minus X
    // Z drops from 1 because the result is nonzero. A zero result would leave it alone, so a chain
    // of bytes can be tested as one number.
    expect({1, 1, 0, 0, 1});
}

TEST(Helpers, WordSubtraction) {
    set({0, 0, 1, 1, 0});
    EXPECT_EQ(op_sub16_flags(1, 0), 0xFFFF);
    expect({1, 1, 0, 0, 1});
    set({1, 1, 0, 0, 1});
    // The source comes first: 0x8000 - 1 crosses from negative to positive without a borrow, so V
    // is set and C is not.
    EXPECT_EQ(op_sub16_flags(0x0001, 0x8000), 0x7FFF);  // overflow
    expect({0, 0, 0, 1, 0});
    // Starts from the codes of the previous call, so V has to be cleared and, unlike in the
    // decimal helpers, Z has to be set.
    EXPECT_EQ(op_sub16_flags(0x1234, 0x1234), 0);
    expect({0, 0, 1, 0, 0});
}
