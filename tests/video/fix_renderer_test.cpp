// Fix layer lines: map lookup, both tile sources, the game fix limit, bank
// words of fix bank type 1, transparency over sprites.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "video/video.h"
#include "video/video_internal.h"

namespace {

constexpr uint32_t FIX_MAP = 0x7000;
constexpr uint32_t FIX_BANKS = 0x7500;

uint32_t marker(int index) { return 0xFF000000u | (uint32_t)index; }

class FixLines : public ::testing::Test {
protected:
    void SetUp() override { vreg_reset(); }
    void TearDown() override { video_free(); }

    // Starts video with a game fix ROM of `game_tiles` blank tiles, then gives
    // every decoded tile t a solid colour and palette markers for every entry.
    void start(uint64_t game_tiles, uint32_t bank_type) {
        std::vector<uint8_t> game_fix(game_tiles * FIX_TILE_BYTES, 0);
        ASSERT_EQ(video_init(nullptr, 0, game_fix.data(), game_fix.size(), nullptr, 0, nullptr, 0, bank_type), 0);
        palette_set_bank(0);
        for (int i = 0; i < PALETTE_ENTRIES; i++) palette_rgb[0][i] = marker(i);
    }
    // Pixel p of row y of a fix tile gets colour `colour`.
    static void paint(uint8_t* tiles, uint64_t tile, int y, int p, uint8_t colour) {
        tiles[tile * FIX_TILE_PIXELS + y * 8 + p] = colour;
    }
    static std::array<uint32_t, 320> render(int scanline) {
        std::array<uint32_t, 320> out;
        video_render_line(scanline - 16, out.data());
        return out;
    }
};

TEST_F(FixLines, SystemSourceDrawsAnyTileWithTheEntrysPalette) {
    start(0, 0);
    video_set_fix_source(1);
    paint(system_fix_tiles, 5, 3, 0, 7);
    paint(system_fix_tiles, 5, 3, 7, 2);
    paint(system_fix_tiles, 4095, 3, 4, 9);
    int scanline = 10 * 8 + 3;  // map row 10, pixel row 3
    vram[FIX_MAP + 2 * 32 + 10] = 0x1005;
    vram[FIX_MAP + 39 * 32 + 10] = 0xFFFF;
    vram[FIX_MAP + 2 * 32 + 11] = 0x1006;  // the next map row, a blank tile
    auto line = render(scanline);
    EXPECT_EQ(line[16], marker(16 + 7));
    EXPECT_EQ(line[17], marker(4095));  // colour 0: the backdrop stays
    EXPECT_EQ(line[23], marker(16 + 2));
    EXPECT_EQ(line[39 * 8 + 4], marker(15 * 16 + 9));
    EXPECT_EQ(render(scanline + 8)[16], marker(4095));  // eight lines down: map row 11
}

TEST_F(FixLines, GameSourceSkipsTilesPastItsRom) {
    start(2048, 0);  // a 64 KB fix ROM
    video_set_fix_source(0);
    paint(game_fix_tiles, 2047, 0, 0, 3);
    vram[FIX_MAP + 0 * 32 + 4] = 0x2000 | 2047;
    vram[FIX_MAP + 1 * 32 + 4] = 0x2000 | 2048;
    // A sprite under columns 1 and 2 shows through the skipped tile and
    // through the transparent pixels of a drawn one.
    for (int p = 0; p < 256; p++) sprite_tiles[p] = 6;
    vram[0x8000] = 0x0FFF;
    vram[0x8200] = (uint16_t)((512 - 32) << 7 | 1);
    vram[0x8400] = (uint16_t)(8 << 7);
    vram[1] = 0x0400;
    vram[FIX_MAP + 2 * 32 + 4] = 0x2000 | 2047;
    auto line = render(32);
    EXPECT_EQ(line[0], marker(2 * 16 + 3));
    EXPECT_EQ(line[1], marker(4095));
    for (int p = 8; p < 16; p++) EXPECT_EQ(line[p], marker(4 * 16 + 6)) << p;
    EXPECT_EQ(line[16], marker(2 * 16 + 3));
    EXPECT_EQ(line[17], marker(4 * 16 + 6));
    EXPECT_EQ(line[24], marker(4095));
}

TEST_F(FixLines, BankWordsOfTypeOneSelectAFourthOfTheRomPerTile) {
    struct bank_case {
        uint32_t bank_type;
        uint64_t rom_tiles;
        int source;
        int column;
        uint16_t bank_word;  // at group column / 6, map row 10 - 1
        int expected_tile;   // -1: nothing drawn
    };
    const bank_case cases[] = {
        {1, 8192, 0, 7, 0x0200, 4096 + 5},  // column 7: group 1, bits 9-8 = 10, inverted: bank 1
        {1, 8192, 0, 7, 0x0300, 5},         // bits 11 -> bank 0
        {1, 8192, 0, 7, 0x0000, -1},        // bank 3: tile 12,293 is past the ROM
        {1, 16384, 0, 7, 0x0000, 3 * 4096 + 5},
        {1, 8192, 0, 0, 0x0800, 4096 + 5},  // column 0: bits 11-10
        {1, 8192, 0, 5, 0xFFFE, 4096 + 5},  // column 5: bits 1-0 = 10
        {1, 16384, 0, 5, 0xFFFD, 2 * 4096 + 5},  // bits 1-0 = 01: bank 2
        {1, 8192, 1, 7, 0x0000, 5},         // never applied to system tiles
        {1, 4096, 0, 7, 0x0000, 5},         // a 128 KB ROM does not bank
        {2, 8192, 0, 7, 0x0000, 5},         // other bank types add nothing
        {0, 8192, 0, 7, 0x0000, 5},
    };
    for (const bank_case& c : cases) {
        start(c.rom_tiles, c.bank_type);
        video_set_fix_source(c.source);
        uint8_t* tiles = c.source ? system_fix_tiles : game_fix_tiles;
        uint64_t count = c.source ? 4096 : c.rom_tiles;
        for (uint64_t t = 5; t < count; t += 4096) paint(tiles, t, 0, 1, (uint8_t)(1 + t / 4096));
        vram[FIX_MAP + c.column * 32 + 10] = 0x3005;
        vram[FIX_BANKS + (c.column / 6) * 32 + 9] = c.bank_word;
        vram[FIX_BANKS + (c.column / 6) * 32 + 10] = (uint16_t)~c.bank_word;  // the map row's own word is not used
        uint32_t want = c.expected_tile < 0 ? marker(4095) : marker(3 * 16 + 1 + c.expected_tile / 4096);
        EXPECT_EQ(render(80)[c.column * 8 + 1], want) << "type " << c.bank_type << " column " << c.column
                                                      << " word " << std::hex << c.bank_word;
        vreg_reset();
    }
}

TEST_F(FixLines, BankOfMapRowZeroComesFromRow31) {
    start(8192, 1);
    video_set_fix_source(0);
    paint(game_fix_tiles, 4096 + 1, 2, 0, 4);
    vram[FIX_MAP + 0] = 0x0001;
    vram[FIX_BANKS + 31] = 0x0800 ^ 0x0C00 ^ 0x0FFF;  // column 0: bits 11-10 = 10, inverted 01
    EXPECT_EQ(render(2)[0], marker(4));
}

}  // namespace
