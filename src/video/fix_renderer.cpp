// The fix layer: a fixed grid of 8 x 8 tiles, 40 columns across the visible
// line, drawn over the sprites from a column-major map in video RAM, with
// tiles from the system or the game fix ROM and, for fix bank type 1, a bank
// per tile from bank words in video RAM.
#include <cstdint>

#include "video/video_internal.h"

constexpr uint32_t FIX_MAP_WORDS = 0x7000;   // column i, row r at FIX_MAP_WORDS + i * 32 + r
constexpr uint32_t FIX_BANK_WORDS = 0x7500;  // group g = i / 6, row r at FIX_BANK_WORDS + g * 32 + r
constexpr int FIX_MAP_ROWS = 32;
constexpr int FIX_COLUMNS = 40;
constexpr int FIX_TILE_SIZE = 8;
constexpr int COLUMNS_PER_BANK_WORD = 6;
constexpr int FIX_BANK_TYPE_WORDS = 1;  // bank type whose banks come from the bank words
constexpr uint64_t TILES_PER_FIX_BANK = 4096;

// Bank of map column i in map row r: two bits per column, stored inverted,
// read from the bank word of the row above.
static uint32_t fix_bank_of(int i, int r) {
    uint16_t word = vram[FIX_BANK_WORDS + (i / COLUMNS_PER_BANK_WORD) * FIX_MAP_ROWS + ((r - 1) & (FIX_MAP_ROWS - 1))];
    int shift = 10 - 2 * (i % COLUMNS_PER_BANK_WORD);
    return ~(uint32_t)(word >> shift) & 3;
}

void video_draw_fix_line(int k, uint32_t* out) {
    int r = k >> 3;
    int y = k & 7;
    const uint8_t* tiles;
    uint64_t limit;
    bool banked = false;
    if (fix_source) {
        tiles = system_fix_tiles;
        limit = SYSTEM_FIX_TILES;
    } else {
        tiles = game_fix_tiles;
        limit = game_fix_tile_count;
        banked = fix_banking_active && video_fix_bank_type == FIX_BANK_TYPE_WORDS;
    }
    if (!tiles) return;  // nothing is drawn from a buffer that start-up could not have
    const uint32_t* bank_colours = palette_rgb[palette_bank];
    for (int i = 0; i < FIX_COLUMNS; i++) {
        uint16_t entry = vram[FIX_MAP_WORDS + i * FIX_MAP_ROWS + r];
        uint64_t t = entry & 0xFFF;
        if (banked) t |= (uint64_t)fix_bank_of(i, r) * TILES_PER_FIX_BANK;
        if (t >= limit) continue;  // past the ROM: the column keeps what lies below
        const uint8_t* row_pixels = tiles + t * FIX_TILE_PIXELS + y * FIX_TILE_SIZE;
        const uint32_t* colours = bank_colours + (entry >> 12) * 16;
        uint32_t* target = out + i * FIX_TILE_SIZE;
        for (int p = 0; p < FIX_TILE_SIZE; p++) {
            uint8_t c = row_pixels[p];
            if (c) target[p] = colours[c];
        }
    }
}
