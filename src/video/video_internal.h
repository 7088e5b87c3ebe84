// Video state shared between the video files and their tests: video RAM and
// the register state, the palette tables, the decoded tiles and the zoom
// table, and the renderers' inner steps.
#pragma once

#include <cstddef>
#include <cstdint>

// --- registers (video_registers.cpp) ---
constexpr int VRAM_WORDS = 65536;
constexpr uint16_t VRAM_UPPER_BIT = 0x8000;   // addresses with this bit reach the upper region
constexpr uint16_t VRAM_UPPER_MASK = 0x07FF;  // the upper region is 2,048 words, mirrored 16 times

// Timer control bits of the mode word (bits 4-7).
constexpr uint8_t TIMER_IRQ_ENABLE = 0x10;     // an expiry raises the timer interrupt
constexpr uint8_t TIMER_ARM_ON_RELOAD = 0x20;  // a reload low-word write re-arms
constexpr uint8_t TIMER_ARM_ON_VBLANK = 0x40;  // each vertical blank re-arms
constexpr uint8_t TIMER_ARM_ON_EXPIRY = 0x80;  // an expiry re-arms from its own cycle

extern uint16_t vram[VRAM_WORDS];
extern uint16_t vram_address;
extern uint16_t vram_modulo;
extern uint8_t anim_speed;
extern uint8_t anim_countdown;
extern uint8_t anim_disabled;
extern uint8_t anim_counter;
extern uint8_t timer_control;
extern uint32_t timer_reload;
extern int64_t next_timer_event;

// Word of vram that a VRAM address register value selects.
inline uint32_t vram_index(uint16_t address) {
    return (address & VRAM_UPPER_BIT) ? (VRAM_UPPER_BIT | (address & VRAM_UPPER_MASK)) : address;
}

// --- palette (palette.cpp) ---
constexpr int PALETTE_BANKS = 2;
constexpr int PALETTE_ENTRIES = 4096;
constexpr int BACKDROP_ENTRY = 4095;  // palette 255, colour 15

extern uint16_t palette_ram[PALETTE_BANKS][PALETTE_ENTRIES];
extern uint32_t palette_rgb[PALETTE_BANKS][PALETTE_ENTRIES];
extern int palette_bank;

// --- tiles and initialisation (tile_decoding.cpp) ---
constexpr int SPRITE_TILE_BYTES = 128;   // source bytes per 16 x 16 sprite tile
constexpr int SPRITE_TILE_PIXELS = 256;  // decoded bytes per sprite tile
constexpr int FIX_TILE_BYTES = 32;       // source bytes per 8 x 8 fix tile
constexpr int FIX_TILE_PIXELS = 64;      // decoded bytes per fix tile
constexpr int SYSTEM_FIX_TILES = 4096;
constexpr uint64_t SYSTEM_FIX_BYTES = 0x20000;
constexpr uint64_t ZOOM_TABLE_BYTES = 0x10000;
constexpr uint64_t FIX_BANKING_MIN_BYTES = 0x20000;  // banking needs a fix ROM larger than this

extern uint8_t* sprite_tiles;
extern uint32_t sprite_tile_mask;
extern uint8_t* game_fix_tiles;
extern uint64_t game_fix_tile_count;
extern uint8_t* system_fix_tiles;
extern int video_fix_bank_type;
extern int fix_banking_active;
extern uint8_t zoom_table[ZOOM_TABLE_BYTES];
extern int fix_source;

// The allocator of the tile buffers (zero-filled like calloc, released with
// free); tests swap it
// to see how start-up handles a buffer that cannot be had.
extern void* (*video_tile_alloc)(size_t count, size_t size);

// Decodes whole 128-byte tiles into sprite_tiles (capacity a power of two);
// returns sprite_tile_mask, or 0 with sprite_tiles null when no buffer was had.
uint32_t video_decode_sprite_tiles(const uint8_t* data, uint64_t length);
// A new buffer of `tiles` decoded fix tiles, decoded from the bytes present
// in data[0..length) (tiles the data does not reach stay blank); null when
// no buffer was had.
uint8_t* video_decode_fix_tiles(const uint8_t* data, uint64_t length, uint64_t tiles);

// --- renderers (sprite_renderer.cpp, fix_renderer.cpp, line_renderer.cpp) ---
constexpr int SPRITES_PER_LINE_SCAN = 381;
constexpr int SPRITES_PER_LINE_MAX = 96;
// The layers draw palette indexes (palette x 16 + colour) into an index line
// of the 320 visible columns, with room past them for one whole tile row
// drawn from any visible column.
constexpr int INDEX_LINE_LENGTH = 320 + 16;

extern const uint8_t sprite_hshrink_table[16][16];

// Scanline k (16-239) of the sprites, then of the fix layer, into the index line.
void video_draw_sprite_line(int k, uint16_t* line);
void video_draw_fix_line(int k, uint16_t* line);
