// Sprite lines drawn from small synthetic setups: placement and wrap, chains,
// horizontal and vertical shrink, sprites taller than 32 tiles, the 96-sprite
// limit, auto-animation, flips and the palette bank.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>

#include "video/video.h"
#include "video/video_internal.h"

namespace {

constexpr uint32_t TILE_CAPACITY = 0x20000;  // tile code bits 16 count, bits 17-19 wrap through the mask
constexpr uint32_t TILE_COLUMNS = 1;         // colour = pixel column (column 0 transparent)
constexpr uint32_t TILE_ROWS = 2;            // colour = pixel row (row 0 transparent)
constexpr uint32_t TILE_SOLID = 3;           // colour 1 everywhere
constexpr int BACKDROP = -1;

using line_pixels = std::array<uint32_t, 320>;

// Every palette entry converts to a marker of its bank and index, so that a
// pixel tells which palette and colour drew it.
uint32_t marker(int bank, int index) { return 0xFF000000u | (uint32_t)bank << 16 | (uint32_t)index; }

class SpriteLines : public ::testing::Test {
protected:
    void SetUp() override {
        video_free();
        vreg_reset();
        palette_set_bank(0);
        sprite_tiles = (uint8_t*)std::calloc(TILE_CAPACITY, SPRITE_TILE_PIXELS);
        sprite_tile_mask = TILE_CAPACITY - 1;
        for (int bank = 0; bank < PALETTE_BANKS; bank++)
            for (int i = 0; i < PALETTE_ENTRIES; i++) palette_rgb[bank][i] = marker(bank, i);
        // The packer's default zoom table: the v + 1 lines of a half spread evenly over its 256 source lines.
        for (int v = 0; v < 256; v++)
            for (int u = 0; u < 256; u++) {
                int source = u * 256 / (v + 1);
                zoom_table[v * 256 + u] = (uint8_t)(source > 255 ? 255 : source);
            }
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++) {
                paint(TILE_COLUMNS, x, y, (uint8_t)x);
                paint(TILE_ROWS, x, y, (uint8_t)y);
                paint(TILE_SOLID, x, y, 1);
            }
        fix_source = 1;  // no fix tiles are decoded: the fix layer draws nothing
    }
    void TearDown() override { video_free(); }

    static void paint(uint32_t tile, int x, int y, uint8_t colour) {
        sprite_tiles[tile * SPRITE_TILE_PIXELS + y * 16 + x] = colour;
    }
    static void paint_solid(uint32_t tile, uint8_t colour) {
        for (int p = 0; p < 256; p++) sprite_tiles[tile * SPRITE_TILE_PIXELS + p] = colour;
    }
    // Sprite j with its top line at y (0-511), x, size in tiles, shrinks h and v.
    static void set_sprite(int j, int x, int y, int size, int h = 15, int v = 255) {
        vram[0x8000 + j] = (uint16_t)(h << 8 | v);
        vram[0x8200 + j] = (uint16_t)(((512 - y) & 511) << 7 | size);
        vram[0x8400 + j] = (uint16_t)(x << 7);
    }
    static void set_chained(int j, int h = 15, uint16_t own_ysize = 0, int own_v = 255) {
        vram[0x8000 + j] = (uint16_t)(h << 8 | own_v);
        vram[0x8200 + j] = (uint16_t)(own_ysize | 0x40);
    }
    static void set_slot(int j, int slot, uint16_t code, uint16_t attr) {
        vram[j * 64 + 2 * slot] = code;
        vram[j * 64 + 2 * slot + 1] = attr;
    }
    // Every slot of sprite j shows `tile` with palette slot + 1.
    static void fill_slots(int j, uint16_t tile) {
        for (int s = 0; s < 32; s++) set_slot(j, s, tile, (uint16_t)((s + 1) << 8));
    }
    static line_pixels render(int scanline) {
        line_pixels out;
        video_render_line(scanline - 16, out.data());
        return out;
    }
    // Palette index that drew the pixel, or BACKDROP.
    static int drawn(uint32_t pixel) {
        if (pixel == marker(palette_bank, 4095)) return BACKDROP;
        return (int)(pixel & 0xFFF);
    }
};

TEST_F(SpriteLines, VerticalPlacementAndWrap) {
    struct placement_case {
        int y, size, scanline;
        int slot;  // slot drawn, or -1 when the sprite misses the line
    };
    const placement_case cases[] = {
        {16, 1, 15, -1}, {16, 1, 16, 0}, {16, 1, 31, 0}, {16, 1, 32, -1},  // word 0xF801
        {264, 1, 239, -1}, {264, 1, 16, -1},                                // word 0x7C01: never visible
        {0, 2, 16, 1},    {0, 2, 31, 1},   {0, 2, 32, -1},                   // Y = 0: top line 512 = 0
        {500, 2, 16, 1},  {500, 2, 19, 1}, {500, 2, 20, -1},                 // wraps past line 511
        {300, 32, 16, 14}, {300, 32, 239, 28},                               // size 32 covers all 512 lines
        {100, 31, 90, -1}, {100, 31, 83, 30},                                // size 31 misses 16 of them
    };
    for (const placement_case& c : cases) {
        vreg_reset();
        set_sprite(0, 40, c.y, c.size);
        fill_slots(0, TILE_SOLID);
        int got = drawn(render(c.scanline)[41]);
        int want = c.slot < 0 ? BACKDROP : (c.slot + 1) * 16 + 1;
        EXPECT_EQ(got, want) << "y " << c.y << " size " << c.size << " scanline " << c.scanline;
    }
    set_sprite(0, 40, 16, 1);
    EXPECT_EQ(vram[0x8200], 0xF801);
}

TEST_F(SpriteLines, ChainContinuesToTheRightWithTheHeadsYSizeAndShrink) {
    set_sprite(5, 100, 50, 1);
    set_chained(6, 15, /*own y, size 5 elsewhere*/ (uint16_t)(200 << 7 | 5), /*own v*/ 0);
    set_chained(7);
    for (int j = 5; j <= 7; j++) set_slot(j, 0, TILE_COLUMNS, (uint16_t)(j << 8));
    line_pixels line = render(60);
    EXPECT_EQ(drawn(line[100]), BACKDROP);  // column 0 is transparent
    EXPECT_EQ(drawn(line[101]), 5 * 16 + 1);
    EXPECT_EQ(drawn(line[117]), 6 * 16 + 1);
    EXPECT_EQ(drawn(line[133]), 7 * 16 + 1);
    EXPECT_EQ(drawn(line[147]), 7 * 16 + 15);
    EXPECT_EQ(drawn(line[148]), BACKDROP);
    EXPECT_EQ(drawn(render(66)[101]), BACKDROP);  // the head is one tile high, so is the chain

    // A narrower head moves the chain left; each sprite keeps its own width.
    vram[0x8000 + 5] = 0x07FF;  // h = 7: columns 0, 2, ..., 14 at 100-107
    vram[0x8000 + 6] = 0x07FF;
    line = render(60);
    EXPECT_EQ(drawn(line[101]), 5 * 16 + 2);
    EXPECT_EQ(drawn(line[107]), 5 * 16 + 14);
    EXPECT_EQ(drawn(line[109]), 6 * 16 + 2);
    EXPECT_EQ(drawn(line[116]), BACKDROP);  // sprite 7 starts at 116 with its transparent column 0
    EXPECT_EQ(drawn(line[117]), 7 * 16 + 1);

    // A head of size 0 draws nothing, nor does its chain.
    vram[0x8200 + 5] &= ~0x3F;
    line = render(60);
    for (int p = 90; p < 160; p++) EXPECT_EQ(drawn(line[p]), BACKDROP) << p;
}

TEST_F(SpriteLines, HorizontalShrinkDrawsTheTablesColumns) {
    // Columns drawn for each h, left to right.
    const std::vector<int> columns[16] = {
        {8},
        {4, 8},
        {4, 8, 12},
        {2, 4, 8, 12},
        {2, 4, 8, 12, 14},
        {2, 4, 6, 8, 12, 14},
        {2, 4, 6, 8, 10, 12, 14},
        {0, 2, 4, 6, 8, 10, 12, 14},
        {0, 2, 4, 6, 8, 9, 10, 12, 14},
        {0, 2, 3, 4, 6, 8, 9, 10, 12, 14},
        {0, 2, 3, 4, 6, 8, 9, 10, 12, 14, 15},
        {0, 2, 3, 4, 6, 7, 8, 9, 10, 12, 14, 15},
        {0, 2, 3, 4, 6, 7, 8, 9, 10, 12, 13, 14, 15},
        {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 12, 13, 14, 15},
        {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    };
    for (int h = 0; h < 16; h++) {
        int ones = 0;
        for (int i = 0; i < 16; i++) ones += sprite_hshrink_table[h][i];
        EXPECT_EQ(ones, h + 1);
        for (int flip = 0; flip < 2; flip++) {
            vreg_reset();
            set_sprite(0, 200, 100, 1, h);
            set_slot(0, 0, TILE_COLUMNS, (uint16_t)(0x100 | flip));
            line_pixels line = render(100);
            int n = (int)columns[h].size();
            for (int i = 0; i < n; i++) {
                int column = flip ? 15 - columns[h][i] : columns[h][i];
                EXPECT_EQ(drawn(line[200 + i]), column ? 16 + column : BACKDROP) << "h " << h << " flip " << flip;
            }
            EXPECT_EQ(drawn(line[200 + n]), BACKDROP) << "h " << h;
        }
    }
}

TEST_F(SpriteLines, VerticalShrinkAndFlip) {
    // v = 127: the upper half's 128 lines show every other source line, the
    // lower half ends on line 511 of the sprite, mirrored.
    struct shrink_case {
        int offset;  // scanline - y, modulo 512
        uint16_t flip;
        int slot, row;
    };
    const shrink_case cases[] = {
        {5, 0, 0, 10},   {9, 0, 1, 2},    {127, 0, 15, 14},
        {506, 0, 31, 5}, {384, 0, 16, 1}, {511, 0, 31, 15},
        {5, 2, 0, 5},    {506, 2, 31, 10},  // vertical flip turns the row within its tile
    };
    for (const shrink_case& c : cases) {
        vreg_reset();
        int scanline = 100;
        set_sprite(0, 30, (scanline - c.offset) & 511, 32, 15, 127);
        for (int s = 0; s < 32; s++) set_slot(0, s, TILE_ROWS, (uint16_t)((s + 1) << 8 | c.flip));
        EXPECT_EQ(drawn(render(scanline)[31]), (c.slot + 1) * 16 + c.row) << "offset " << c.offset;
    }
}

TEST_F(SpriteLines, TallSpritesRepeatTheShrinkPattern) {
    // Size 40 with v = 3: a pattern of 8 lines, four of the upper mapping then
    // four of the lower; from line 511 upward it starts with the lower one.
    const uint8_t zoom_v3[4] = {0x01, 0x23, 0x45, 0x67};
    for (int u = 0; u < 4; u++) zoom_table[3 * 256 + u] = zoom_v3[u];
    struct tall_case {
        int offset, slot, row;
    };
    const tall_case cases[] = {
        {0, 0, 1},  {3, 6, 7},  {4, 25, 8},  {7, 31, 14}, {8, 0, 1},   {250, 4, 5},
        {511, 31, 14}, {508, 25, 8}, {507, 6, 7}, {504, 0, 1}, {256, 0, 1},
    };
    for (const tall_case& c : cases) {
        vreg_reset();
        int scanline = 120;
        set_sprite(0, 60, (scanline - c.offset) & 511, 40, 15, 3);
        for (int s = 0; s < 32; s++) set_slot(0, s, TILE_ROWS, (uint16_t)((s + 1) << 8));
        EXPECT_EQ(drawn(render(scanline)[61]), (c.slot + 1) * 16 + c.row) << "offset " << c.offset;
    }
}

TEST_F(SpriteLines, NinetySixSpritesPerLineOffScreenOnesCounting) {
    // 100 sprites on line 80: four parked off screen at x = 400 and 496, then
    // 96 visible ones each 3 pixels apart; only the first 96 in scan order count.
    for (int j = 0; j < 100; j++) {
        int x = j < 2 ? 400 : j < 4 ? 496 : (j - 4) * 3;
        set_sprite(j, x, 72, 1, 0);  // h = 0: one pixel wide (column 8)
        set_slot(j, 0, TILE_COLUMNS, (uint16_t)((j + 1) << 8));
    }
    set_sprite(100, 310, 200, 1, 0);  // elsewhere: does not count
    line_pixels line = render(80);
    for (int j = 4; j < 100; j++)
        EXPECT_EQ(drawn(line[(j - 4) * 3]), j < 96 ? (j + 1) * 16 + 8 : BACKDROP) << "sprite " << j;
}

TEST_F(SpriteLines, HorizontalWrapAt512) {
    struct wrap_case {
        int x;
        int pixel;
        int column;  // drawn column, or -1 for none
    };
    const wrap_case cases[] = {
        {504, 0, 8}, {504, 7, 15}, {504, 8, -1},  // columns 8-15 land on pixels 0-7
        {497, 0, 15}, {497, 1, -1},
        {496, 0, -1}, {496, 15, -1},              // nothing of it can be seen
        {310, 9, 9},                              // pixel 319; the rest is clipped
    };
    for (const wrap_case& c : cases) {
        vreg_reset();
        set_sprite(0, c.x, 40, 1);
        set_slot(0, 0, TILE_COLUMNS, 0x100);
        int want = c.column < 0 ? BACKDROP : 16 + c.column;
        int pixel = c.x == 310 ? 310 + c.pixel : c.pixel;
        EXPECT_EQ(drawn(render(40)[pixel]), want) << "x " << c.x << " pixel " << c.pixel;
    }
}

TEST_F(SpriteLines, AutoAnimationAndHighCodeBits) {
    paint_solid(0x1230, 0);  // transparent
    for (uint32_t n = 1; n < 8; n++) paint_solid(0x1230 + n, (uint8_t)n);
    paint_solid(0x10005, 9);
    paint_solid(0x00005, 10);
    struct anim_case {
        uint16_t code, attr;
        uint8_t counter;
        int colour;  // -1: backdrop
    };
    const anim_case cases[] = {
        {0x1230, 0x0108, 5, 5},  // bit 3: code bits 0-2 from the counter -> 0x1235
        {0x1230, 0x010C, 5, 5},  // bit 3 wins over bit 2
        {0x1230, 0x0104, 5, 1},  // bit 2: code bits 0-1 -> 0x1231
        {0x1237, 0x0104, 6, 6},  // 0x1234 | 2
        {0x1230, 0x0100, 5, -1}, // no animation: tile 0x1230
        {0x0005, 0x0110, 0, 9},  // attribute bits 4-7 are code bits 16-19
        {0x0005, 0x0120, 0, 10}, // code 0x20005 wraps through the tile mask to 5
    };
    for (const anim_case& c : cases) {
        vreg_reset();
        anim_counter = c.counter;
        set_sprite(0, 0, 16, 1);
        set_slot(0, 0, c.code, c.attr);
        EXPECT_EQ(drawn(render(16)[3]), c.colour < 0 ? BACKDROP : 16 + c.colour)
            << std::hex << c.code << " " << c.attr;
    }
}

TEST_F(SpriteLines, LaterSpritesOverwriteEarlierOnesButNotWithColourZero) {
    set_sprite(0, 50, 30, 1);
    set_slot(0, 0, TILE_SOLID, 0x0100);
    set_sprite(1, 50, 30, 1);
    set_slot(1, 0, TILE_COLUMNS, 0x0200);
    line_pixels line = render(30);
    EXPECT_EQ(drawn(line[50]), 16 + 1);  // sprite 1's column 0 is transparent
    EXPECT_EQ(drawn(line[51]), 2 * 16 + 1);

    // The bank current when the line is drawn gives the colours, backdrop included.
    palette_set_bank(1);
    line = render(30);
    EXPECT_EQ(line[51], marker(1, 2 * 16 + 1));
    EXPECT_EQ(line[0], marker(1, 4095));
}

}  // namespace
