// The line renderer on random video memory: the input chooses the line, the
// auto-animation counter, the palette bank, the fix source and banking, and
// fills the sprite control words, the sprite tile lists and the fix map and
// bank words, each from its own third of the rest, repeated to the region's
// end (so that a short input still reaches every sprite). Tiles, fix data and the zoom table are fixed random data
// decoded once; the sprite tiles are few, so that tile codes wrap through the
// mask. Every pixel of the row must be written with an opaque colour.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/app.h"
#include "fuzz_support.h"
#include "video/video.h"
#include "video/video_internal.h"

static const uint64_t SPRITE_REGION_BYTES = 5 * SPRITE_TILE_BYTES;       // 5 tiles: capacity 8
static const uint64_t GAME_FIX_BYTES = FIX_BANKING_MIN_BYTES + 2 * FIX_TILE_BYTES;  // banking possible
static const uint32_t UPPER_REGION = 0x8000;
static const uint32_t UPPER_WORDS = 0x800;
static const uint32_t TILE_LIST_WORDS = 0x6000;
static const uint32_t FIX_MAP = 0x7000;
static const uint32_t FIX_WORDS = 0x600;  // the map and the bank words
static const uint64_t SMALL_GAME_FIX_TILES = 2048;

static uint64_t full_game_fix_tiles;

static void fill_random(uint8_t* bytes, size_t length, uint32_t seed) {
    for (size_t i = 0; i < length; i++) {
        seed = seed * 1103515245u + 12345u;
        bytes[i] = (uint8_t)(seed >> 23);
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static uint8_t sprites[SPRITE_REGION_BYTES], game_fix[GAME_FIX_BYTES], system_fix[SYSTEM_FIX_BYTES],
        zoom[ZOOM_TABLE_BYTES];
    fill_random(sprites, sizeof sprites, 1);
    fill_random(game_fix, sizeof game_fix, 2);
    fill_random(system_fix, sizeof system_fix, 3);
    fill_random(zoom, sizeof zoom, 4);
    if (video_init(sprites, sizeof sprites, game_fix, sizeof game_fix, system_fix, sizeof system_fix, zoom,
                   sizeof zoom, 1) != 0)
        abort();
    full_game_fix_tiles = game_fix_tile_count;
    // Distinct opaque colours, so that a pixel drawn from a wrong entry shows.
    for (int bank = 0; bank < PALETTE_BANKS; bank++) {
        palette_set_bank(bank);
        for (uint32_t i = 0; i < PALETTE_ENTRIES; i++) palette_write(0x400000 + 2 * i, (uint16_t)(i * 7 + bank));
    }
    return 0;
}

// The pattern once, then doubled by copies: a whole region costs a few memcpy calls.
static void fill_vram(uint32_t first, uint32_t words, const uint8_t* bytes, size_t length) {
    uint32_t pattern_words = (uint32_t)(length / 2 < words ? length / 2 : words);
    if (pattern_words == 0) return;
    uint16_t* region = vram + first;
    for (uint32_t i = 0; i < pattern_words; i++) region[i] = (uint16_t)(bytes[2 * i] << 8 | bytes[2 * i + 1]);
    for (uint32_t filled = pattern_words; filled < words;) {
        uint32_t copied = filled < words - filled ? filled : words - filled;
        memcpy(region + filled, region, copied * sizeof(uint16_t));
        filled += copied;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_reader input{data, size};
    int line = input.byte() % SCREEN_HEIGHT;
    anim_counter = input.byte();
    uint8_t switches = input.byte();
    palette_set_bank(switches & 1);
    video_set_fix_source((switches >> 1) & 1);
    video_fix_bank_type = (switches >> 2) & 1;
    fix_banking_active = (switches >> 3) & 1;
    game_fix_tile_count = (switches & 0x10) ? SMALL_GAME_FIX_TILES : full_game_fix_tiles;

    memset(vram, 0, sizeof vram);
    size_t third = input.left() / 3;
    fill_vram(UPPER_REGION, UPPER_WORDS, input.rest(), third);
    fill_vram(0, TILE_LIST_WORDS, input.rest() + third, third);
    fill_vram(FIX_MAP, FIX_WORDS, input.rest() + 2 * third, input.left() - 2 * third);

    uint32_t* row = (uint32_t*)calloc(SCREEN_WIDTH, sizeof(uint32_t));  // its own block: overruns show
    video_render_line(line, row);
    for (int x = 0; x < SCREEN_WIDTH; x++) {
        if ((row[x] >> 24) != 0xFF) abort();
    }
    free(row);
    return 0;
}
