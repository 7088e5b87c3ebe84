// The sprite side of a scanline: 381 sprites scanned in order, each a column
// of 16 x 16 tiles up to 32 tiles high, chained side by side, shrunk
// horizontally by a fixed column pattern and vertically through the system's
// line/zoom table; at most 96 sprites take part in one line.
#include <cstdint>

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
// unflipped (0) and a flipped (1) tile, so that the pixel loop skips nothing.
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

// --- drawing one tile row ---

// Draws the drawn columns of one decoded tile row starting at pixel column x
// (0-511), wrapping at 512; only columns 0-319 reach the line.
static void draw_tile_row(const uint8_t* row_pixels, const uint8_t* columns, int count, const uint32_t* colours,
                          int x, uint32_t* out) {
    if (x + count <= SCREEN_WIDTH) {
        uint32_t* target = out + x;
        for (int i = 0; i < count; i++) {
            uint8_t c = row_pixels[columns[i]];
            if (c) target[i] = colours[c];
        }
        return;
    }
    int p = x;
    for (int i = 0; i < count; i++) {
        uint8_t c = row_pixels[columns[i]];
        if (c && p < SCREEN_WIDTH) out[p] = colours[c];
        p = (p + 1) & POSITION_MASK;
    }
}

// --- the line ---

void video_draw_sprite_line(int k, uint32_t* out) {
    if (!sprite_tiles) return;  // nothing is drawn from a buffer that start-up could not have
    const uint32_t* bank_colours = palette_rgb[palette_bank];
    int x = 0, y = 0, size = 0, v = 0, previous_h = 0, count = 0;
    for (int j = 0; j < SPRITES_PER_LINE_SCAN; j++) {
        uint16_t shrink = vram[SPRITE_SHRINK_WORDS + j];
        uint16_t ysize = vram[SPRITE_YSIZE_WORDS + j];
        int h = (shrink >> 8) & 0xF;
        if (ysize & CHAIN_BIT) {
            // A chained sprite continues its predecessor to the right, with the
            // chain head's y, size and vertical shrink.
            x = (x + previous_h + 1) & POSITION_MASK;
        } else {
            x = vram[SPRITE_X_WORDS + j] >> 7;
            y = POSITION_SPACE - (ysize >> 7);
            size = ysize & SIZE_MASK;
            v = shrink & 0xFF;
        }
        previous_h = h;  // also for the sprites skipped below
        if (size == 0) continue;

        int height = (size < MAX_FULL_SIZE ? size : MAX_FULL_SIZE) * TILE_SIZE;
        int bottom = (y + height - 1) & POSITION_MASK;
        bool covered = bottom >= y ? (y <= k && k <= bottom) : (k >= y || k <= bottom);
        if (!covered) continue;
        if (++count > SPRITES_PER_LINE_MAX) break;
        if (x >= OFFSCREEN_X_FIRST && x <= OFFSCREEN_X_LAST) continue;

        // Line offset within the sprite: the upper half of 256 lines maps
        // through the zoom table directly, the lower half mirrored.
        int d = k - y;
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
        const uint8_t* columns = hshrink_columns.column[attr & ATTR_HFLIP][h];
        draw_tile_row(row_pixels, columns, h + 1, bank_colours + (attr >> 8) * 16, x, out);
    }
}
