// The shortcut flag formulas against their definitions, over every operand:
// subtraction is addition of the complement with H and C inverted; INC and
// DEC are ADD and SUB of 1 that keep C.
#include <gtest/gtest.h>

#include "sound/z80/z80_alu.h"

TEST(Z80Alu, SubtractionIsAdditionOfTheComplement) {
    z80_state z{};
    int mismatches = 0;
    for (int a = 0; a < 256; a++) {
        for (int b = 0; b < 256; b++) {
            for (unsigned borrow = 0; borrow < 2; borrow++) {
                uint8_t result = z80_sub_byte(&z, uint8_t(a), uint8_t(b), borrow);
                uint8_t flags = z.flag_byte;
                uint8_t expected = z80_add_byte(&z, uint8_t(a), uint8_t(~b), 1 - borrow);
                uint8_t expected_flags = uint8_t((z.flag_byte ^ (Z80_FLAG_H | Z80_FLAG_C)) | Z80_FLAG_N);
                mismatches += result != expected || flags != expected_flags;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(Z80Alu, IncrementAndDecrementKeepCarry) {
    z80_state z{};
    for (int v = 0; v < 256; v++) {
        for (uint8_t carry : {uint8_t(0), Z80_FLAG_C}) {
            SCOPED_TRACE(v);
            z.flag_byte = carry;
            uint8_t up = z80_inc_byte(&z, uint8_t(v));
            uint8_t up_flags = z.flag_byte;
            uint8_t sum = z80_add_byte(&z, uint8_t(v), 1, 0);
            EXPECT_EQ(up, sum);
            EXPECT_EQ(up_flags, uint8_t((z.flag_byte & ~Z80_FLAG_C) | carry));

            z.flag_byte = carry;
            uint8_t down = z80_dec_byte(&z, uint8_t(v));
            uint8_t down_flags = z.flag_byte;
            uint8_t difference = z80_sub_byte(&z, uint8_t(v), 1, 0);
            EXPECT_EQ(down, difference);
            EXPECT_EQ(down_flags, uint8_t((z.flag_byte & ~Z80_FLAG_C) | carry));
        }
    }
}
