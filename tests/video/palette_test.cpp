// Palette: colour conversion, the 8 KB mirror of a bank, the two banks.
#include <gtest/gtest.h>

#include <cstdint>

#include "video/video.h"
#include "video/video_internal.h"

namespace {

constexpr uint32_t PALETTE_BASE = 0x400000;

TEST(Palette, WordToArgbWorkedValues) {
    struct colour_case {
        uint16_t word;
        uint32_t argb;
    };
    const colour_case cases[] = {
        {0x0000, 0xFF040404},  // dark bit clear: every component has its lowest bit set
        {0x8000, 0xFF000000},
        {0x7FFF, 0xFFFFFFFF},
        {0xFFFF, 0xFFFAFAFA},  // 62 -> 250
        {0x4F00, 0xFFFF0404},
        {0x1234, 0xFF24344C},
        {0x0500, 0xFF550404},  // red 21 -> 85
        {0xC000, 0xFF080000},  // red bit 1 alone: 2 -> 8
        {0xA000, 0xFF000800},  // green bit 1
        {0x9000, 0xFF000008},  // blue bit 1
        {0xA0A0, 0xFF00AA00},  // green 42 -> 170
    };
    for (const colour_case& c : cases) EXPECT_EQ(palette_word_to_argb(c.word), c.argb) << std::hex << c.word;
}

TEST(Palette, BankRepeatsEvery8KBAndBanksAreSeparate) {
    palette_set_bank(0);
    palette_write(PALETTE_BASE + 2, 0x4F00);
    EXPECT_EQ(palette_read(0x402002), 0x4F00);
    EXPECT_EQ(palette_read(0x7FE002), 0x4F00);
    EXPECT_EQ(palette_rgb[0][1], 0xFFFF0404u);

    palette_set_bank(1);
    uint32_t bank1_before = palette_rgb[1][1];
    EXPECT_NE(palette_read(PALETTE_BASE + 2), 0x4F00);
    palette_write(0x7FFFFE, 0x1234);  // the last word of the range is entry 4,095
    EXPECT_EQ(palette_ram[1][4095], 0x1234);
    EXPECT_EQ(palette_rgb[1][4095], 0xFF24344Cu);
    EXPECT_EQ(palette_rgb[1][1], bank1_before);

    // Switching converts nothing: both tables are already in step.
    palette_set_bank(0);
    EXPECT_EQ(palette_rgb[0][1], 0xFFFF0404u);
    EXPECT_EQ(palette_ram[0][4095] == 0x1234, false);
    palette_set_bank(3);  // only bit 0 counts
    EXPECT_EQ(palette_bank, 1);
    palette_set_bank(0);
}

}  // namespace
