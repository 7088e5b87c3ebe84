// Palette RAM: two banks of 4,096 colour words, each converted to 0xFFRRGGBB
// when it is written, so that the renderers only look colours up.
#include <cstdint>

#include "video/video.h"
#include "video/video_internal.h"

constexpr uint32_t PALETTE_INDEX_MASK = 0xFFF;  // a bank fills 8 KB and repeats through $400000-$7FFFFF
constexpr uint16_t DARK_BIT = 0x8000;
constexpr uint32_t COMPONENT_MAX_6 = 63;
constexpr uint32_t COMPONENT_MAX_8 = 255;
constexpr uint32_t OPAQUE = 0xFF000000;

uint16_t palette_ram[PALETTE_BANKS][PALETTE_ENTRIES];   // colour words of both banks
uint32_t palette_rgb[PALETTE_BANKS][PALETTE_ENTRIES];   // their conversions, kept in step
int palette_bank;                                       // bank the 68000 and the renderer use

static uint32_t palette_index(uint32_t address) { return (address >> 1) & PALETTE_INDEX_MASK; }

static uint32_t widen_component(uint32_t component6) { return component6 * COMPONENT_MAX_8 / COMPONENT_MAX_6; }

uint32_t palette_word_to_argb(uint16_t word) {
    // The dark bit, when clear, sets the lowest bit of all three 6-bit components.
    uint32_t dark = (word & DARK_BIT) ? 0 : 1;
    uint32_t red = (((word >> 8) & 0xF) << 2) | (((word >> 14) & 1) << 1) | dark;
    uint32_t green = (((word >> 4) & 0xF) << 2) | (((word >> 13) & 1) << 1) | dark;
    uint32_t blue = ((word & 0xF) << 2) | (((word >> 12) & 1) << 1) | dark;
    return OPAQUE | widen_component(red) << 16 | widen_component(green) << 8 | widen_component(blue);
}

uint16_t palette_read(uint32_t address) { return palette_ram[palette_bank][palette_index(address)]; }

void palette_write(uint32_t address, uint16_t value) {
    uint32_t index = palette_index(address);
    palette_ram[palette_bank][index] = value;
    palette_rgb[palette_bank][index] = palette_word_to_argb(value);
}

void palette_set_bank(int bank) { palette_bank = bank & 1; }
