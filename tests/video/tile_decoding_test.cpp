// Tile decoding and video initialisation: the bit-plane and nibble layouts,
// the power-of-two sprite buffer, short system files, fix banking, and a tile
// buffer that cannot be had.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "video/video.h"
#include "video/video_internal.h"

namespace {

class TileDecoding : public ::testing::Test {
protected:
    void TearDown() override {
        video_tile_alloc = std::calloc;
        video_free();
    }
};

int init_with(const std::vector<uint8_t>& sprites, const std::vector<uint8_t>& game_fix,
              const std::vector<uint8_t>& system_fix, const std::vector<uint8_t>& zoom, uint32_t bank_type = 0) {
    return video_init(sprites.data(), sprites.size(), game_fix.data(), game_fix.size(), system_fix.data(),
                      system_fix.size(), zoom.data(), zoom.size(), bank_type);
}

TEST_F(TileDecoding, SpriteBitPlanes) {
    struct plane_case {
        int byte;
        uint8_t value;
        int x, y;
        uint8_t colour;
    };
    const plane_case cases[] = {
        {64, 0x01, 0, 0, 1},   // left half, first byte: colour bit 0
        {65, 0x01, 0, 0, 4},   // second byte: colour bit 2
        {66, 0x01, 0, 0, 2},   // third byte: colour bit 1
        {67, 0x01, 0, 0, 8},   // fourth byte: colour bit 3
        {0, 0x80, 15, 0, 1},   // right half, bit 7 is its last pixel
        {76, 0x02, 1, 3, 1},   // row 3 of the left half
        {127, 0x40, 6, 15, 8}, // last group: left half of row 15
        {63, 0x10, 12, 15, 8},
    };
    for (const plane_case& c : cases) {
        std::vector<uint8_t> tile(128, 0);
        tile[c.byte] = c.value;
        video_decode_sprite_tiles(tile.data(), tile.size());
        for (int p = 0; p < 256; p++) {
            uint8_t want = (p == c.y * 16 + c.x) ? c.colour : 0;
            ASSERT_EQ(sprite_tiles[p], want) << "byte " << c.byte << " pixel " << p;
        }
        video_free();
    }
    std::vector<uint8_t> tile(128, 0);
    tile[0] = tile[1] = tile[2] = tile[3] = 0x80;
    video_decode_sprite_tiles(tile.data(), tile.size());
    EXPECT_EQ(sprite_tiles[15], 15);
}

TEST_F(TileDecoding, SpriteBufferCapacityIsAPowerOfTwo) {
    struct capacity_case {
        uint64_t length;
        uint32_t mask;
    };
    const capacity_case cases[] = {{0, 0}, {128, 0}, {129, 0}, {256, 1}, {384, 3}, {5 * 128, 7}, {1024 * 128, 1023}};
    for (const capacity_case& c : cases) {
        std::vector<uint8_t> region(c.length, 0xFF);
        EXPECT_EQ(video_decode_sprite_tiles(region.data(), region.size()), c.mask) << c.length;
        ASSERT_NE(sprite_tiles, nullptr);
        uint64_t tiles = c.length / 128;
        // Decoded tiles are all colour 15, the padding up to the capacity blank.
        if (tiles) {
            EXPECT_EQ(sprite_tiles[tiles * 256 - 1], 15);
        }
        if (tiles <= c.mask) {
            EXPECT_EQ(sprite_tiles[(uint64_t)c.mask * 256 + 255], 0) << c.length;
        }
        video_free();
    }
}

TEST_F(TileDecoding, FixNibbles) {
    struct nibble_case {
        int byte;
        uint8_t value;
        int x1, y1;
        uint8_t c1;
        int x2, y2;
        uint8_t c2;
    };
    const nibble_case cases[] = {
        {16, 0x21, 0, 0, 1, 1, 0, 2},  // columns 0-1 from bytes 16-23
        {0, 0x30, 5, 0, 3, 4, 0, 0},   // columns 4-5 from bytes 0-7
        {31, 0x4F, 2, 7, 15, 3, 7, 4}, // columns 2-3 from bytes 24-31, row 7
        {10, 0x90, 6, 2, 0, 7, 2, 9},  // columns 6-7 from bytes 8-15
    };
    for (const nibble_case& c : cases) {
        std::vector<uint8_t> tile(32, 0);
        tile[c.byte] = c.value;
        uint8_t* decoded = video_decode_fix_tiles(tile.data(), tile.size(), 1);
        EXPECT_EQ(decoded[c.y1 * 8 + c.x1], c.c1) << c.byte;
        EXPECT_EQ(decoded[c.y2 * 8 + c.x2], c.c2) << c.byte;
        int set = 0;
        for (int p = 0; p < 64; p++) set += decoded[p] != 0;
        EXPECT_EQ(set, (c.c1 != 0) + (c.c2 != 0)) << c.byte;
        std::free(decoded);
    }
}

TEST_F(TileDecoding, ShortSystemFilesReadAsBlankBeyondTheirEnd) {
    // 1.25 system fix tiles and a 3-byte zoom table, in buffers of exactly that
    // size so that a read past them is caught by the sanitizer build.
    std::vector<uint8_t> system_fix(40, 0x11);
    std::vector<uint8_t> zoom = {0x12, 0x34, 0x56};
    zoom_table[100] = 0x77;
    ASSERT_EQ(init_with({}, {}, system_fix, zoom), 0);
    EXPECT_EQ(system_fix_tiles[0], 1);
    EXPECT_EQ(system_fix_tiles[63], 1);
    // Tile 1 has bytes 0-7 (columns 4-5), the rest is missing.
    EXPECT_EQ(system_fix_tiles[64 + 4], 1);
    EXPECT_EQ(system_fix_tiles[64 + 7 * 8 + 5], 1);
    EXPECT_EQ(system_fix_tiles[64 + 0], 0);
    EXPECT_EQ(system_fix_tiles[2 * 64], 0);
    EXPECT_EQ(system_fix_tiles[4095 * 64 + 63], 0);
    EXPECT_EQ(zoom_table[2], 0x56);
    EXPECT_EQ(zoom_table[3], 0);
    EXPECT_EQ(zoom_table[100], 0);
    EXPECT_EQ(game_fix_tile_count, 0u);
    EXPECT_EQ(sprite_tile_mask, 0u);
}

TEST_F(TileDecoding, FixBankingNeedsBankTypeAndMoreThan128KB) {
    struct banking_case {
        uint64_t fix_length;
        uint32_t bank_type;
        int active;
    };
    const banking_case cases[] = {
        {0x20000, 1, 0}, {0x20020, 1, 1}, {0x80000, 0, 0}, {0x80000, 2, 1}, {0x10000, 1, 0},
    };
    for (const banking_case& c : cases) {
        std::vector<uint8_t> fix(c.fix_length, 0);
        ASSERT_EQ(init_with({}, fix, {}, {}, c.bank_type), 0);
        EXPECT_EQ(fix_banking_active, c.active) << c.fix_length << " type " << c.bank_type;
        EXPECT_EQ(game_fix_tile_count, c.fix_length / 32);
        EXPECT_EQ(video_fix_bank_type, (int)c.bank_type);
    }
}

TEST_F(TileDecoding, InitialisationConvertsTheWholePalette) {
    ASSERT_EQ(init_with({}, {}, {}, {}), 0);
    for (int bank = 0; bank < PALETTE_BANKS; bank++)
        for (int i = 0; i < PALETTE_ENTRIES; i++)
            ASSERT_EQ(palette_rgb[bank][i], palette_word_to_argb(palette_ram[bank][i]));
}

void* no_buffer(size_t, size_t) { return nullptr; }

TEST_F(TileDecoding, MissingTileBufferStopsStartUpWithAnErrorLine) {
    video_tile_alloc = no_buffer;
    std::vector<uint8_t> sprites(3 * 128, 0xFF);
    testing::internal::CaptureStderr();
    int result = init_with(sprites, {}, {}, {});
    std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(result, 0);
    EXPECT_EQ(printed.rfind("error: ", 0), 0u) << printed;
    EXPECT_NE(printed.find("1024 bytes"), std::string::npos) << printed;
    EXPECT_EQ(sprite_tiles, nullptr);
    EXPECT_EQ(sprite_tile_mask, 0u);

    // Nothing is drawn from the missing buffers: the line stays backdrop.
    vram[0x8000] = 0x0FFF;
    vram[0x8200] = 0xF801;
    vram[1] = 0xFF00;
    uint32_t line[320];
    video_render_line(0, line);
    for (uint32_t pixel : line) EXPECT_EQ(pixel, palette_rgb[palette_bank][4095]);
    vram[0x8000] = vram[0x8200] = vram[1] = 0;
}

}  // namespace
