// The shared results-and-flags functions, on a plain record of flag bytes as
// the routines' helpers will use them.
#include <gtest/gtest.h>

#include "exec/m68k/m68k_semantics.h"

namespace {

struct flags {
    uint8_t flag_x, flag_n, flag_z, flag_v, flag_c;
};

// "XNZVC" as five bits.
int ccr(const flags& f) { return f.flag_x << 4 | f.flag_n << 3 | f.flag_z << 2 | f.flag_v << 1 | f.flag_c; }
flags with_ccr(int c) { return {uint8_t(c >> 4 & 1), uint8_t(c >> 3 & 1), uint8_t(c >> 2 & 1), uint8_t(c >> 1 & 1), uint8_t(c & 1)}; }

enum helper { LSR16, LSL16, ASL16, ASL32, ROXR8, ROR16, ROL16, ASR8, ABCD8, SBCD8, SUB16 };

struct helper_case {
    helper h;
    uint32_t a, b;   // value and count, or source and destination
    int ccr_in;
    uint32_t result;
    int ccr_out;
};

uint32_t apply(const helper_case& c, flags& f) {
    switch (c.h) {
    case LSR16: return m68k_lsr16_reg(f, (uint16_t)c.a, c.b);
    case LSL16: return m68k_lsl16_reg(f, (uint16_t)c.a, c.b);
    case ASL16: return m68k_asl16_reg(f, (uint16_t)c.a, c.b);
    case ASL32: return m68k_asl32_reg(f, c.a, c.b);
    case ROXR8: return m68k_roxr8_reg(f, (uint8_t)c.a, c.b);
    case ROR16: return m68k_ror<2>(f, c.a, c.b & 63);
    case ROL16: return m68k_rol<2>(f, c.a, c.b & 63);
    case ASR8: return m68k_asr<1>(f, c.a, c.b & 63);
    case ABCD8: return m68k_abcd8(f, (uint8_t)c.a, (uint8_t)c.b);
    case SBCD8: return m68k_sbcd8(f, (uint8_t)c.a, (uint8_t)c.b);
    default: return m68k_sub16_flags(f, (uint16_t)c.a, (uint16_t)c.b);
    }
}

void PrintTo(const helper_case& c, std::ostream* os) {
    *os << "helper " << c.h << " (" << c.a << ", " << c.b << ")";
}

class Semantics : public ::testing::TestWithParam<helper_case> {};

TEST_P(Semantics, ResultAndFlags) {
    const helper_case& c = GetParam();
    flags f = with_ccr(c.ccr_in);
    EXPECT_EQ(apply(c, f), c.result);
    EXPECT_EQ(ccr(f), c.ccr_out);
}

// Flags in XNZVC order, as binary.
INSTANTIATE_TEST_SUITE_P(
    Kit, Semantics,
    ::testing::Values(
        helper_case{LSR16, 0x8000, 16, 0b00000, 0, 0b10101},   // C = X = old bit 15
        helper_case{LSR16, 0xFFFF, 17, 0b10000, 0, 0b00100},   // past the width: C = X = 0
        helper_case{LSR16, 0x8001, 64, 0b10000, 0x8001, 0b11000},  // 64 is a count of 0: X kept
        helper_case{LSL16, 0x0001, 16, 0b00000, 0, 0b10101},
        helper_case{ASL16, 0x0001, 16, 0b00000, 0, 0b10111},   // C = X = bit 0, V = 1
        helper_case{ASL16, 0x4000, 1, 0b10000, 0x8000, 0b01010},
        helper_case{ASL32, 0x00000001, 31, 0b00000, 0x80000000, 0b01010},
        helper_case{ASL32, 0x00000000, 40, 0b10001, 0, 0b00100},
        helper_case{ASR8, 0x80, 8, 0b00000, 0xFF, 0b11001},
        helper_case{ASR8, 0x40, 9, 0b10000, 0x00, 0b00100},
        helper_case{ROR16, 0x8001, 16, 0b10000, 0x8001, 0b11001},  // C = bit 15, X kept
        helper_case{ROL16, 0x8001, 16, 0b00000, 0x8001, 0b01001},  // C = bit 0
        helper_case{ROL16, 0x8001, 0, 0b00001, 0x8001, 0b01000},   // count 0: C = 0
        helper_case{ROXR8, 0x00, 5, 0b10000, 0x08, 0b00000},
        helper_case{ROXR8, 0x55, 9, 0b10000, 0x55, 0b10001},   // multiple of 9: C = X, X kept
        helper_case{ROXR8, 0x55, 18, 0b00000, 0x55, 0b00000},
        helper_case{ABCD8, 0x99, 0x99, 0b10000, 0x99, 0b11011},
        helper_case{ABCD8, 0x01, 0x99, 0b00100, 0x00, 0b10101},  // Z kept when the result is 0
        helper_case{SBCD8, 0x01, 0x00, 0b00000, 0x99, 0b11001},
        helper_case{SUB16, 0x0001, 0x0000, 0b00000, 0xFFFF, 0b11001}));

struct nbcd_case {
    uint8_t dst;
    int ccr_in;
    bool writes;
    uint8_t result;
    int ccr_out;
};

TEST(Semantics, NbcdWritesNothingForTheUnchangedCase) {
    const nbcd_case cases[] = {
        {0x00, 0b00000, false, 0, 0b01000},
        {0xFF, 0b10100, false, 0, 0b01100},
        {0x10, 0b00000, true, 0x90, 0b11001},
        {0xA0, 0b00100, true, 0x00, 0b10101},
    };
    for (const nbcd_case& c : cases) {
        flags f = with_ccr(c.ccr_in);
        uint8_t res = 0;
        EXPECT_EQ(m68k_nbcd(f, c.dst, &res) != 0, c.writes) << int(c.dst);
        if (c.writes) {
            EXPECT_EQ(res, c.result) << int(c.dst);
        }
        EXPECT_EQ(ccr(f), c.ccr_out) << int(c.dst);
    }
}

TEST(Semantics, AddSubNegExtendedAndCompare) {
    flags f = with_ccr(0);
    EXPECT_EQ(m68k_add<1>(f, 0x01, 0x7F), 0x80u);
    EXPECT_EQ(ccr(f), 0b01010);
    f = with_ccr(0b10000);
    m68k_cmp<2>(f, 1, 0);
    EXPECT_EQ(ccr(f), 0b11001);  // X kept, N and C set
    f = with_ccr(0);
    EXPECT_EQ(m68k_neg<1>(f, 0x80), 0x80u);
    EXPECT_EQ(ccr(f), 0b11011);
    f = with_ccr(0b00100);
    EXPECT_EQ(m68k_negx<4>(f, 0), 0u);
    EXPECT_EQ(ccr(f), 0b00100);  // Z kept
    f = with_ccr(0b10100);
    EXPECT_EQ(m68k_negx<4>(f, 0), 0xFFFFFFFFu);
    EXPECT_EQ(ccr(f), 0b11001);
    f = with_ccr(0b10100);
    EXPECT_EQ(m68k_addx<4>(f, 0, 0xFFFFFFFF), 0u);
    EXPECT_EQ(ccr(f), 0b10101);
    f = with_ccr(0b10000);
    EXPECT_EQ(m68k_subx<4>(f, 0xFFFFFFFF, 0xFFFFFFFF), 0xFFFFFFFFu);
    EXPECT_EQ(ccr(f), 0b11001);  // borrow of src + X without reduction
}

TEST(Semantics, MultiplyAndDivide) {
    flags f = with_ccr(0b00011);
    EXPECT_EQ(m68k_mulu(f, 0xFFFF, 0xFFFF), 0xFFFE0001u);
    EXPECT_EQ(ccr(f), 0b01000);
    f = with_ccr(0b01101);
    EXPECT_EQ(m68k_divu(f, 0x00010000, 1), 0x00010000u);  // overflow: V only
    EXPECT_EQ(ccr(f), 0b01111);
    f = with_ccr(0);
    EXPECT_EQ(m68k_divu(f, 100, 7), 0x0002000Eu);
    f = with_ccr(0b01011);
    EXPECT_EQ(m68k_divs(f, 0x80000000, 0xFFFF), 0u);
    EXPECT_EQ(ccr(f), 0b00100);
    f = with_ccr(0);
    EXPECT_EQ(m68k_divs(f, (uint32_t)-7, 2), 0xFFFFFFFDu);  // quotient -3, remainder -1
    EXPECT_EQ(ccr(f), 0b01000);
}

TEST(Semantics, ConditionTests) {
    // Z=1: EQ, LS, LE, GE (N = V = 0) hold; NE, HI, GT do not.
    flags f = with_ccr(0b00100);
    const bool expected[16] = {true, false, false, true, true, false, false, true,
                               true, false, true, false, true, false, false, true};
    for (int cc = 0; cc < 16; cc++) EXPECT_EQ(m68k_test_cond(f, cc), expected[cc]) << cc;
    f = with_ccr(0b01000);  // N != V
    EXPECT_TRUE(m68k_test_cond(f, 13));   // LT
    EXPECT_FALSE(m68k_test_cond(f, 14));  // GT
}

}  // namespace
