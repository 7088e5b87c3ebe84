// The video controller: registers and interrupt sources, palette, tile
// decoding, and the line renderer into the frame buffer.
#pragma once

#include <cstdint>

// --- registers and interrupt sources ---
uint16_t vreg_read(uint32_t address);
void vreg_write(uint32_t address, uint16_t value);
void vreg_reset();
int64_t vreg_next_timer_event();
void vreg_timer_fire();
void vreg_vblank();

// --- palette ---
uint16_t palette_read(uint32_t address);
void palette_write(uint32_t address, uint16_t value);
void palette_set_bank(int bank);
uint32_t palette_word_to_argb(uint16_t word);

// --- tiles and initialisation ---
// Returns 0, or -1 after an "error: " line when a tile buffer cannot be had.
// The system fix data and the zoom table are used up to their given lengths
// only; what a short file lacks reads as blank.
int video_init(const uint8_t* sprite_region, uint64_t sprite_length, const uint8_t* game_fix,
               uint64_t game_fix_length, const uint8_t* system_fix, uint64_t system_fix_length,
               const uint8_t* zoom_data, uint64_t zoom_length, uint32_t fix_bank_type);
void video_set_fix_source(int source);
void video_free();

// --- line renderer ---
void video_render_line(int line, uint32_t* out);
