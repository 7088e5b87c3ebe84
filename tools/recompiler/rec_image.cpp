// The code image of a ROM set as the 68000 sees it with bank 0 selected:
// the program ROM's fixed megabyte, the banked window, and the first copy of
// the system ROM. Bytes beyond the end of a short program region read $FF, as
// the memory map pads its last page.
#include "recompiler.h"

constexpr uint64_t BANK_BYTES = 0x100000;    // one bank, also the fixed program area
constexpr uint64_t PAGE_BYTES = 0x10000;     // the memory map's page
constexpr uint8_t PADDING_BYTE = 0xFF;       // what a short region reads beyond its end

static code_image current;     // the ROM set being translated
static uint64_t padded_size;   // program region size rounded up to whole pages, at least one

// --- public ---

void image_set(const code_image& image) {
    current = image;
    padded_size = (image.program_size + PAGE_BYTES - 1) / PAGE_BYTES * PAGE_BYTES;
    if (padded_size == 0) padded_size = PAGE_BYTES;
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

// The program region's byte at an offset of the padded region.
static uint8_t program_byte(uint64_t offset) {
    return offset < current.program_size ? current.program[offset] : PADDING_BYTE;
}

uint8_t image_read8(uint32_t address) {
    switch (image_region(address)) {
    case REGION_PROGRAM: {
        // A region shorter than a megabyte repeats through the fixed area.
        uint64_t mirror = padded_size < BANK_BYTES ? padded_size : BANK_BYTES;
        return program_byte(address % mirror);
    }
    case REGION_WINDOW: {
        uint64_t inside = address - WINDOW_FIRST;
        if (padded_size > BANK_BYTES) return program_byte(BANK_BYTES + inside % (padded_size - BANK_BYTES));
        uint64_t mirror = padded_size;
        return program_byte(inside % mirror);
    }
    case REGION_SYSTEM:
        return current.system_rom[address - SYSTEM_ROM_FIRST];
    default:
        return PADDING_BYTE;
    }
}

uint16_t image_read16(uint32_t address) {
    return (uint16_t)(image_read8(address) << 8 | image_read8(address + 1));
}
