// The sprite side of a scanline: 381 sprites scanned in order, each a column
// of 16 x 16 tiles up to 32 tiles high, chained side by side, shrunk
// horizontally by a fixed column pattern and vertically through the system's
// line/zoom table; at most 96 sprites take part in one line.
#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "app/app.h"
#include "video/video_internal.h"

constexpr uint32_t SPRITE_SHRINK_WORDS = 0x8000;  // one per sprite: h in bits 8-11, v in bits 0-7
constexpr uint32_t SPRITE_YSIZE_WORDS = 0x8200;   // one per sprite: Y in bits 7-15, chain bit 6, size 0-5
constexpr uint32_t SPRITE_X_WORDS = 0x8400;       // one per sprite: X in bits 7-15
constexpr int SPRITE_LIST_WORDS = 64;             // tile list words per sprite: code and attribute per slot
constexpr uint16_t CHAIN_BIT = 0x40;
constexpr uint16_t SIZE_MASK = 0x3F;
constexpr int MAX_FULL_SIZE = 32;      // tiles of one sprite column; larger sizes repeat the zoom pattern
constexpr int POSITION_SPACE = 512;    // sprite x and y wrap at 512
constexpr int POSITION_MASK = POSITION_SPACE - 1;
constexpr int OFFSCREEN_X_FIRST = SCREEN_WIDTH;  // x of 320-496: no pixel can reach the screen
constexpr int OFFSCREEN_X_LAST = 496;
constexpr int TILE_SIZE = 16;
constexpr int RESOLVED_SLOTS = (SPRITES_PER_LINE_SCAN + 7) / 8 * 8;  // sprites padded to whole groups of 8

// Tile attribute word.
constexpr uint16_t ATTR_HFLIP = 0x01;
constexpr uint16_t ATTR_VFLIP = 0x02;
constexpr uint16_t ATTR_ANIM2 = 0x04;  // code bits 0-1 from the auto-animation counter
constexpr uint16_t ATTR_ANIM3 = 0x08;  // code bits 0-2 from the counter; wins over ATTR_ANIM2
constexpr uint16_t ATTR_CODE_HIGH = 0xF0;  // tile code bits 16-19

// Which source columns of a tile row (after flipping) are drawn for each
// horizontal shrink h: row h draws h + 1 columns, adding one column to row
// h - 1 in the order 8, 4, 12, 2, 14, 6, 10, 0, 9, 3, 15, 7, 13, 1, 11, 5.
constexpr uint8_t sprite_hshrink_table[16][16] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},  // h = 0
    {0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},  // h = 1
    {0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0},  // h = 2
    {0, 0, 1, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0},  // h = 3
    {0, 0, 1, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0},  // h = 4
    {0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 1, 0, 1, 0},  // h = 5
    {0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0},  // h = 6
    {1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0},  // h = 7
    {1, 0, 1, 0, 1, 0, 1, 0, 1, 1, 1, 0, 1, 0, 1, 0},  // h = 8
    {1, 0, 1, 1, 1, 0, 1, 0, 1, 1, 1, 0, 1, 0, 1, 0},  // h = 9
    {1, 0, 1, 1, 1, 0, 1, 0, 1, 1, 1, 0, 1, 0, 1, 1},  // h = 10
    {1, 0, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 1, 0, 1, 1},  // h = 11
    {1, 0, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1},  // h = 12
    {1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1},  // h = 13
    {1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},  // h = 14
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},  // h = 15
};

// The same table as lists of the source columns drawn, left to right, for an
// unflipped (0) and a flipped (1) tile.
static constexpr auto make_column_lists() {
    struct lists {
        uint8_t column[2][16][16];
    } result{};
    for (int h = 0; h < 16; h++) {
        int n = 0;
        for (int i = 0; i < 16; i++) {
            if (!sprite_hshrink_table[h][i]) continue;
            result.column[0][h][n] = (uint8_t)i;
            result.column[1][h][n] = (uint8_t)(15 - i);
            n++;
        }
    }
    return result;
}
static constexpr auto hshrink_columns = make_column_lists();

// --- state: the sprite headers as last resolved ---

// The three header words of every sprite, as last resolved.
static uint16_t resolved_from[3][SPRITES_PER_LINE_SCAN];
static bool resolved_once;
// Each sprite's column after its chain is followed: a chained sprite takes
// the x of its predecessor plus that one's width, and the y, size and
// vertical shrink of its chain's head. Padded to a multiple of 8 with
// height 0, so that the line scan can test eight sprites at once.
alignas(16) static uint16_t resolved_y[RESOLVED_SLOTS];       // top line, 1-512
alignas(16) static uint16_t resolved_height[RESOLVED_SLOTS];  // lines covered: min(size, 32) x 16; 0 for size 0
static uint16_t resolved_x[RESOLVED_SLOTS];                   // left column, 0-511
static uint8_t resolved_size[RESOLVED_SLOTS];                 // size in tiles, 0-63
static uint8_t resolved_v[RESOLVED_SLOTS];                    // vertical shrink
static uint8_t resolved_h[RESOLVED_SLOTS];                    // the sprite's own horizontal shrink

// --- drawing one tile row ---

// Blends 16 pixels (colour indexes 0-15, 0 transparent) of palette `base`
// into the index line at `target`: eight 16-bit lanes at a time, colour 0
// keeping what is there.
static void blend_16_pixels(__m128i colours, uint16_t base, uint16_t* target) {
    __m128i zero = _mm_setzero_si128();
    __m128i palette = _mm_set1_epi16((short)base);
    __m128i halves[2] = {_mm_unpacklo_epi8(colours, zero), _mm_unpackhi_epi8(colours, zero)};
    for (int half = 0; half < 2; half++) {
        __m128i transparent = _mm_cmpeq_epi16(halves[half], zero);
        __m128i below = _mm_loadu_si128((const __m128i*)(target + 8 * half));
        __m128i drawn = _mm_or_si128(halves[half], palette);
        __m128i result = _mm_or_si128(_mm_and_si128(transparent, below), _mm_andnot_si128(transparent, drawn));
        _mm_storeu_si128((__m128i*)(target + 8 * half), result);
    }
}

// The pixels of one tile row in drawing order: the drawn columns of the
// shrink table, flipped or not, then zeros up to 16. Built in registers:
// going through memory would make the blend wait for byte stores.
static __m128i arrange_row(const uint8_t* row_pixels, int h, int flip) {
    if (h == 15 && !flip) return _mm_loadu_si128((const __m128i*)row_pixels);
    uint64_t left = 0, right = 0;
    if (h == 15) {
        // A whole row mirrored: each 8-byte half byte-reversed, halves swapped.
        std::memcpy(&right, row_pixels, 8);
        std::memcpy(&left, row_pixels + 8, 8);
        left = __builtin_bswap64(left);
        right = __builtin_bswap64(right);
    } else {
        const uint8_t* columns = hshrink_columns.column[flip][h];
        for (int i = 0; i <= h && i < 8; i++) left |= (uint64_t)row_pixels[columns[i]] << (8 * i);
        for (int i = 8; i <= h; i++) right |= (uint64_t)row_pixels[columns[i]] << (8 * (i - 8));
    }
    return _mm_set_epi64x((long long)right, (long long)left);
}

// Draws one arranged row of `count` pixels from column x (0-319, or 497-511
// for a sprite that wraps past 511 onto the left edge).
static void draw_row(__m128i pixels, int count, uint16_t base, int x, uint16_t* line) {
    if (x < SCREEN_WIDTH) {
        // The index line has room for 16 pixels from any visible column.
        blend_16_pixels(pixels, base, line + x);
        return;
    }
    alignas(16) uint8_t colours[16];
    _mm_store_si128((__m128i*)colours, pixels);
    int p = x;
    for (int i = 0; i < count; i++) {
        if (colours[i] && p < SCREEN_WIDTH) line[p] = (uint16_t)(base | colours[i]);
        p = (p + 1) & POSITION_MASK;
    }
}

// --- sprite headers ---

// The headers are the same for every line of a frame unless the game
// rewrites them, so they are resolved again only when they differ from the
// copy taken the last time.
static void resolve_sprite_headers() {
    const uint16_t* shrink_words = vram + SPRITE_SHRINK_WORDS;
    const uint16_t* ysize_words = vram + SPRITE_YSIZE_WORDS;
    const uint16_t* x_words = vram + SPRITE_X_WORDS;
    constexpr size_t header_bytes = sizeof resolved_from[0];
    if (resolved_once && std::memcmp(resolved_from[0], shrink_words, header_bytes) == 0 &&
        std::memcmp(resolved_from[1], ysize_words, header_bytes) == 0 &&
        std::memcmp(resolved_from[2], x_words, header_bytes) == 0)
        return;
    std::memcpy(resolved_from[0], shrink_words, header_bytes);
    std::memcpy(resolved_from[1], ysize_words, header_bytes);
    std::memcpy(resolved_from[2], x_words, header_bytes);
    resolved_once = true;

    int x = 0, y = 0, size = 0, v = 0, previous_h = 0;
    for (int j = 0; j < SPRITES_PER_LINE_SCAN; j++) {
        uint16_t shrink = shrink_words[j];
        uint16_t ysize = ysize_words[j];
        int h = (shrink >> 8) & 0xF;
        if (ysize & CHAIN_BIT) {
            x = (x + previous_h + 1) & POSITION_MASK;
        } else {
            x = x_words[j] >> 7;
            y = POSITION_SPACE - (ysize >> 7);
            size = ysize & SIZE_MASK;
            v = shrink & 0xFF;
        }
        previous_h = h;  // for every sprite, drawn or not
        resolved_x[j] = (uint16_t)x;
        resolved_y[j] = (uint16_t)y;
        resolved_height[j] = (uint16_t)((size < MAX_FULL_SIZE ? size : MAX_FULL_SIZE) * TILE_SIZE);
        resolved_size[j] = (uint8_t)size;
        resolved_v[j] = (uint8_t)v;
        resolved_h[j] = (uint8_t)h;
    }
}

// --- one sprite ---

// Draws the row of sprite j that a line d lines below its top crosses.
static void draw_sprite_row(int j, int d, uint16_t* line) {
    int size = resolved_size[j];
    int v = resolved_v[j];
    // The upper half of 256 lines maps its line offset through the zoom table
    // directly, the lower half the mirrored offset, mirrored back.
    bool lower = (d >> 8) & 1;
    int u = d & 0xFF;
    if (lower) u = 255 - u;
    if (size > MAX_FULL_SIZE) {
        // Taller sprites repeat a pattern of 2v + 2 lines: v + 1 upper, v + 1 lower.
        u %= 2 * v + 2;
        if (u > v) {
            lower = !lower;
            u = 2 * v + 1 - u;
        }
    }
    uint8_t z = zoom_table[v * 256 + u];
    int slot = z >> 4;
    int row = z & 15;
    if (lower) {
        slot = 31 - slot;
        row = 15 - row;
    }

    const uint16_t* list = vram + j * SPRITE_LIST_WORDS + 2 * slot;
    uint16_t attr = list[1];
    uint32_t code = list[0] | (uint32_t)(attr & ATTR_CODE_HIGH) << 12;
    if (attr & ATTR_ANIM3)
        code = (code & ~7u) | (anim_counter & 7);
    else if (attr & ATTR_ANIM2)
        code = (code & ~3u) | (anim_counter & 3);
    uint32_t tile = code & sprite_tile_mask;
    if (attr & ATTR_VFLIP) row = 15 - row;

    const uint8_t* row_pixels = sprite_tiles + (uint64_t)tile * SPRITE_TILE_PIXELS + row * TILE_SIZE;
    int h = resolved_h[j];
    draw_row(arrange_row(row_pixels, h, attr & ATTR_HFLIP), h + 1, (uint16_t)((attr >> 8) * 16), resolved_x[j], line);
}

// --- the line ---

void video_draw_sprite_line(int k, uint16_t* line) {
    if (!sprite_tiles) return;  // nothing is drawn from a buffer that start-up could not have
    resolve_sprite_headers();
    // A sprite covers lines y to y + height - 1, wrapping at 512: scanline k
    // is inside when its offset from y, modulo 512, is below the height
    // (never for size 0, always for 32 tiles or more). Eight sprites at a time.
    const __m128i scanline = _mm_set1_epi16((short)k);
    const __m128i position_mask = _mm_set1_epi16(POSITION_MASK);
    int count = 0;
    for (int first = 0; first < RESOLVED_SLOTS && count < SPRITES_PER_LINE_MAX; first += 8) {
        __m128i y = _mm_load_si128((const __m128i*)(resolved_y + first));
        __m128i height = _mm_load_si128((const __m128i*)(resolved_height + first));
        __m128i offset = _mm_and_si128(_mm_sub_epi16(scanline, y), position_mask);
        unsigned covered = (unsigned)_mm_movemask_epi8(_mm_cmplt_epi16(offset, height));
        while (covered && count < SPRITES_PER_LINE_MAX) {
            int j = first + __builtin_ctz(covered) / 2;
            covered &= covered - 1;
            covered &= covered - 1;  // both bytes of the lane
            // Off-screen sprites count toward the 96 of the line too.
            count++;
            int x = resolved_x[j];
            if (x >= OFFSCREEN_X_FIRST && x <= OFFSCREEN_X_LAST) continue;
            // In scan order: later sprites cover earlier ones.
            draw_sprite_row(j, (k - resolved_y[j]) & POSITION_MASK, line);
        }
    }
}
