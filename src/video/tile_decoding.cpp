// Start-up decoding of the graphics data into one byte per pixel, so that the
// line renderers never touch bit planes: the sprite region becomes 16 x 16
// sprite tiles, the game's fix ROM and the system fix file 8 x 8 fix tiles.
// Also the copy of the line/zoom table, the fix-layer source switch and the
// release of the decoded buffers at the end of a run.
#include <bit>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "video/video.h"
#include "video/video_internal.h"

static_assert(std::endian::native == std::endian::little, "row decoding stores pixel 0 in the lowest byte");

constexpr int SPRITE_TILE_WIDTH = 16;
constexpr int SPRITE_HALF_WIDTH = 8;
constexpr int SPRITE_LEFT_HALF_OFFSET = 64;  // the left half of each row comes from the tile's second 64 bytes
constexpr int FIX_TILE_WIDTH = 8;
// Source offset of the 8 bytes (one per row) holding fix pixel columns 2p and 2p + 1.
constexpr int FIX_COLUMN_PAIR_OFFSET[4] = {16, 24, 0, 8};

uint8_t* sprite_tiles;                // decoded sprite tiles, 256 bytes each; null before start-up
uint32_t sprite_tile_mask;            // capacity of sprite_tiles in tiles minus 1 (a power of two minus 1)
uint8_t* game_fix_tiles;              // decoded tiles of the game fix ROM, 64 bytes each
uint64_t game_fix_tile_count;         // whole tiles in the game fix ROM
uint8_t* system_fix_tiles;            // the 4,096 decoded system fix tiles
int video_fix_bank_type;              // the game's fix bank type (1: bank words in VRAM)
int fix_banking_active;               // 1: bank type set and a fix ROM beyond 128 KB
uint8_t zoom_table[ZOOM_TABLE_BYTES]; // the system line/zoom table; what a short file lacks is 0
int fix_source = 1;                   // 1: the fix layer draws system tiles, 0: the game's

void* (*video_tile_alloc)(size_t count, size_t size) = std::calloc;

// --- sprite tiles ---

// Byte i of spread_bits[b] is bit i of b: one bit plane byte spread over the
// eight pixels of a half row, pixel 0 in the lowest byte.
static constexpr auto make_spread_table() {
    struct table {
        uint64_t value[256];
    } result{};
    for (int b = 0; b < 256; b++)
        for (int i = 0; i < 8; i++)
            if (b & (1 << i)) result.value[b] |= (uint64_t)1 << (8 * i);
    return result;
}
static constexpr auto spread_bits = make_spread_table();

// Colour bit 0 comes from the first byte of a group, bit 1 from the third,
// bit 2 from the second and bit 3 from the fourth: the first and third bytes
// are the even file of a sprite ROM pair.
static uint64_t decode_half_row(const uint8_t* group) {
    return spread_bits.value[group[0]] | spread_bits.value[group[2]] << 1 | spread_bits.value[group[1]] << 2 |
           spread_bits.value[group[3]] << 3;
}

static void decode_sprite_tile(const uint8_t* source, uint8_t* out) {
    for (int row = 0; row < SPRITE_TILE_WIDTH; row++) {
        uint64_t left = decode_half_row(source + SPRITE_LEFT_HALF_OFFSET + 4 * row);
        uint64_t right = decode_half_row(source + 4 * row);
        std::memcpy(out + row * SPRITE_TILE_WIDTH, &left, sizeof left);
        std::memcpy(out + row * SPRITE_TILE_WIDTH + SPRITE_HALF_WIDTH, &right, sizeof right);
    }
}

uint32_t video_decode_sprite_tiles(const uint8_t* data, uint64_t length) {
    uint64_t tiles = length / SPRITE_TILE_BYTES;  // a partial last tile is ignored
    // A power-of-two capacity lets the renderer make any tile code valid with one AND;
    // the tiles past the data stay blank.
    uint64_t capacity = 1;
    while (capacity < tiles) capacity *= 2;
    sprite_tiles = (uint8_t*)video_tile_alloc(capacity, SPRITE_TILE_PIXELS);
    if (!sprite_tiles) {
        sprite_tile_mask = 0;
        return 0;
    }
    for (uint64_t t = 0; t < tiles; t++)
        decode_sprite_tile(data + t * SPRITE_TILE_BYTES, sprite_tiles + t * SPRITE_TILE_PIXELS);
    sprite_tile_mask = (uint32_t)(capacity - 1);
    return sprite_tile_mask;
}

// --- fix tiles ---

static void decode_fix_tile(const uint8_t* source, uint8_t* out) {
    for (int y = 0; y < FIX_TILE_WIDTH; y++) {
        for (int pair = 0; pair < FIX_TILE_WIDTH / 2; pair++) {
            uint8_t b = source[FIX_COLUMN_PAIR_OFFSET[pair] + y];
            out[y * FIX_TILE_WIDTH + 2 * pair] = b & 0xF;
            out[y * FIX_TILE_WIDTH + 2 * pair + 1] = b >> 4;
        }
    }
}

uint8_t* video_decode_fix_tiles(const uint8_t* data, uint64_t length, uint64_t tiles) {
    // At least one tile, so that an empty ROM still has a buffer.
    uint8_t* buffer = (uint8_t*)video_tile_alloc(tiles ? tiles : 1, FIX_TILE_PIXELS);
    if (!buffer) return nullptr;
    uint64_t whole = length / FIX_TILE_BYTES;
    if (whole > tiles) whole = tiles;
    for (uint64_t t = 0; t < whole; t++) decode_fix_tile(data + t * FIX_TILE_BYTES, buffer + t * FIX_TILE_PIXELS);
    // A short file: the bytes of a partial last tile are used, the rest reads as 0.
    uint64_t rest = length - whole * FIX_TILE_BYTES;
    if (whole < tiles && rest > 0) {
        uint8_t padded[FIX_TILE_BYTES] = {};
        std::memcpy(padded, data + whole * FIX_TILE_BYTES, rest < FIX_TILE_BYTES ? rest : FIX_TILE_BYTES);
        decode_fix_tile(padded, buffer + whole * FIX_TILE_PIXELS);
    }
    return buffer;
}

// --- initialisation ---

static int report_no_buffer(const char* what, uint64_t bytes) {
    std::fprintf(stderr, "error: cannot allocate %" PRIu64 " bytes for the decoded %s\n", bytes, what);
    return -1;
}

int video_init(const uint8_t* sprite_region, uint64_t sprite_length, const uint8_t* game_fix,
               uint64_t game_fix_length, const uint8_t* system_fix, uint64_t system_fix_length,
               const uint8_t* zoom_data, uint64_t zoom_length, uint32_t fix_bank_type) {
    video_free();  // a second initialisation replaces the buffers of the first

    if (!sprite_region) sprite_length = 0;
    if (!game_fix) game_fix_length = 0;
    if (!system_fix) system_fix_length = 0;
    if (!zoom_data) zoom_length = 0;

    video_decode_sprite_tiles(sprite_region, sprite_length);
    if (!sprite_tiles) {
        uint64_t capacity = 1;
        while (capacity < sprite_length / SPRITE_TILE_BYTES) capacity *= 2;
        return report_no_buffer("sprite tiles", capacity * SPRITE_TILE_PIXELS);
    }

    game_fix_tile_count = game_fix_length / FIX_TILE_BYTES;
    game_fix_tiles = video_decode_fix_tiles(game_fix, game_fix_length, game_fix_tile_count);
    if (!game_fix_tiles) return report_no_buffer("game fix tiles", game_fix_tile_count * FIX_TILE_PIXELS);

    // Always 4,096 system tiles; a short file leaves the tiles it lacks blank.
    if (system_fix_length > SYSTEM_FIX_BYTES) system_fix_length = SYSTEM_FIX_BYTES;
    system_fix_tiles = video_decode_fix_tiles(system_fix, system_fix_length, SYSTEM_FIX_TILES);
    if (!system_fix_tiles) return report_no_buffer("system fix tiles", (uint64_t)SYSTEM_FIX_TILES * FIX_TILE_PIXELS);

    video_fix_bank_type = (int)fix_bank_type;
    fix_banking_active = (fix_bank_type != 0 && game_fix_length > FIX_BANKING_MIN_BYTES) ? 1 : 0;

    uint64_t zoom_copied = zoom_length < ZOOM_TABLE_BYTES ? zoom_length : ZOOM_TABLE_BYTES;
    std::memset(zoom_table, 0, sizeof zoom_table);
    if (zoom_copied) std::memcpy(zoom_table, zoom_data, zoom_copied);

    // The converted palette starts in step with the palette words (all zero at
    // start-up, which converts to 0xFF040404).
    for (int bank = 0; bank < PALETTE_BANKS; bank++)
        for (int i = 0; i < PALETTE_ENTRIES; i++) palette_rgb[bank][i] = palette_word_to_argb(palette_ram[bank][i]);
    return 0;
}

void video_set_fix_source(int source) { fix_source = source; }

void video_free() {
    std::free(sprite_tiles);
    std::free(game_fix_tiles);
    std::free(system_fix_tiles);
    sprite_tiles = nullptr;
    game_fix_tiles = nullptr;
    system_fix_tiles = nullptr;
    sprite_tile_mask = 0;
    game_fix_tile_count = 0;
}
