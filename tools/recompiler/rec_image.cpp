// The code image of a ROM set as the 68000 sees it with bank 0 selected:
// the program ROM's fixed megabyte, the banked window, and the first copy of
// the system ROM. The program region is read through the memory map's own
// mirror and padding rules, so the image holds exactly what the game runs on.
#include "bus/program_mirror.h"
#include "recompiler.h"

constexpr uint8_t OUTSIDE_BYTE = 0xFF;  // read outside the three regions, which are never translated

static code_image current;     // the ROM set being translated
static uint64_t mapped_size;   // the program region's size as the memory map maps it

// --- public ---

void image_set(const code_image& image) {
    current = image;
    mapped_size = map_program_mapped_size(image.program_size);
}

int image_region(uint32_t address) {
    if (address < PROGRAM_ROM_END) return REGION_PROGRAM;
    if (address >= WINDOW_FIRST && address < WINDOW_END) return REGION_WINDOW;
    if (address >= SYSTEM_ROM_FIRST && address < SYSTEM_ROM_END) return REGION_SYSTEM;
    return REGION_NONE;
}

int image_contains(uint32_t address, uint32_t bytes) {
    int region = image_region(address);
    return region != REGION_NONE && bytes > 0 && image_region(address + bytes - 1) == region;
}

// The program region's byte at an offset of the mapped region.
static uint8_t program_byte(uint64_t offset) {
    return offset < current.program_size ? current.program[offset] : PROGRAM_PADDING_BYTE;
}

uint8_t image_read8(uint32_t address) {
    switch (image_region(address)) {
    case REGION_PROGRAM: return program_byte(map_fixed_area_offset(mapped_size, address - PROGRAM_ROM_FIRST));
    case REGION_WINDOW: return program_byte(map_window_offset(mapped_size, 0, address - WINDOW_FIRST));
    case REGION_SYSTEM: return current.system_rom[address - SYSTEM_ROM_FIRST];
    default: return OUTSIDE_BYTE;
    }
}

uint16_t image_read16(uint32_t address) {
    return (uint16_t)(image_read8(address) << 8 | image_read8(address + 1));
}
