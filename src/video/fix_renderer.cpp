// The fix layer: a fixed grid of 8 x 8 tiles, 40 columns across the visible
// line, drawn over the sprites from a column-major map in video RAM, with
// tiles from the system or the game fix ROM and, for fix bank type 1, a bank
// per tile from bank words in video RAM.
#include <emmintrin.h>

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

// Blends the 8 pixels of a fix tile row into the index line: colour 0 keeps
// what is there.
static void blend_8_pixels(const uint8_t* pixels, uint16_t base, uint16_t* target) {
    __m128i zero = _mm_setzero_si128();
    __m128i colours = _mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i*)pixels), zero);
    __m128i transparent = _mm_cmpeq_epi16(colours, zero);
    __m128i below = _mm_loadu_si128((const __m128i*)target);
    __m128i drawn = _mm_or_si128(colours, _mm_set1_epi16((short)base));
    _mm_storeu_si128((__m128i*)target,
                     _mm_or_si128(_mm_and_si128(transparent, below), _mm_andnot_si128(transparent, drawn)));
}

void video_draw_fix_line(int k, uint16_t* line) {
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
    for (int i = 0; i < FIX_COLUMNS; i++) {
        uint16_t entry = vram[FIX_MAP_WORDS + i * FIX_MAP_ROWS + r];
        uint64_t t = entry & 0xFFF;
        if (banked) t |= (uint64_t)fix_bank_of(i, r) * TILES_PER_FIX_BANK;
        if (t >= limit) continue;  // past the ROM: the column keeps what lies below
        // The palette comes from the map entry, also for a banked tile.
        blend_8_pixels(tiles + t * FIX_TILE_PIXELS + y * FIX_TILE_SIZE, (uint16_t)((entry >> 12) * 16),
                       line + i * FIX_TILE_SIZE);
    }
}
