// The bus entry points, reached by every access whose page is null in the live
// tables, and the slow paths that decode such an access into the video
// registers, the palette, the I/O ports, the bank switch or open bus.
#include "bus/bus.h"

#include "bus/bus_internal.h"
#include "video/video.h"

constexpr uint32_t VIDEO_REGISTER_BLOCK_MASK = 0xFE0000;  // $3C0000-$3DFFFF, tested first:
constexpr uint32_t VIDEO_REGISTER_BLOCK = 0x3C0000;       // it lies inside the I/O range
constexpr uint32_t PALETTE_FIRST = 0x400000, PALETTE_LAST = 0x7FFFFF;
constexpr uint32_t IO_FIRST = 0x300000, IO_LAST = 0x3FFFFF;
constexpr uint32_t BANKED_WINDOW_FIRST = 0x200000, BANKED_WINDOW_LAST = 0x2FFFFF;
constexpr uint16_t OPEN_BUS_WORD = 0xFFFF;
constexpr uint8_t OPEN_BUS_BYTE = 0xFF;

// --- decoding ---

static bool is_video_register(uint32_t address) {
    return (address & VIDEO_REGISTER_BLOCK_MASK) == VIDEO_REGISTER_BLOCK;
}

static bool is_palette(uint32_t address) {
    return address >= PALETTE_FIRST && address <= PALETTE_LAST;
}

static bool is_io_port(uint32_t address) { return address >= IO_FIRST && address <= IO_LAST; }

static bool is_banked_window(uint32_t address) {
    return address >= BANKED_WINDOW_FIRST && address <= BANKED_WINDOW_LAST;
}

// The video registers and the palette are word devices: a byte read takes the
// high half of the word for an even address and the low half for an odd one.
static uint8_t byte_of_word(uint16_t word, uint32_t address) {
    return (address & 1) ? (uint8_t)word : (uint8_t)(word >> 8);
}

// --- slow paths ---

uint16_t bus_read16_slow(uint32_t address) {
    if (is_video_register(address)) return vreg_read(address);
    if (is_palette(address)) return palette_read(address);
    if (is_io_port(address)) {
        // The ports are bytes: the high byte at the even address is read first.
        uint16_t high = io_read8(address);
        return (uint16_t)(high << 8 | io_read8(address | 1));
    }
    return OPEN_BUS_WORD;
}

uint8_t bus_read8_slow(uint32_t address) {
    if (is_video_register(address)) return byte_of_word(vreg_read(address & ~1u), address);
    if (is_palette(address)) return byte_of_word(palette_read(address & ~1u), address);
    if (is_io_port(address)) return io_read8(address);
    return OPEN_BUS_BYTE;
}

void bus_write16_slow(uint32_t address, uint16_t value) {
    if (is_video_register(address)) {
        vreg_write(address, value);
    } else if (is_palette(address)) {
        palette_write(address, value);
    } else if (is_io_port(address)) {
        io_write8(address, (uint8_t)(value >> 8));
        io_write8(address | 1, (uint8_t)value);
    } else if (is_banked_window(address)) {
        map_bank_write(address, value);
    }
    // Anything else (ROM, locked backup RAM, unassigned space) drops the write.
}

void bus_write8_slow(uint32_t address, uint8_t value) {
    if (is_video_register(address)) {
        // The video controller sees the byte on both halves of its data bus.
        vreg_write(address & ~1u, (uint16_t)(value * 0x101));
    } else if (is_palette(address)) {
        // Palette RAM takes whole words: merge the byte into the word it belongs to.
        uint32_t even = address & ~1u;
        uint16_t word = palette_read(even);
        word = (address & 1) ? (uint16_t)((word & 0xFF00) | value)
                             : (uint16_t)((word & 0x00FF) | value << 8);
        palette_write(even, word);
    } else if (is_io_port(address)) {
        io_write8(address, value);
    } else if (is_banked_window(address)) {
        map_bank_write(address, value);
    }
}

// --- entry points ---

uint16_t bus_read16_unpaged(uint32_t address) {
    if (recording) [[unlikely]]
        return bus_recorded_read16(address);
    return bus_read16_slow(address);
}

uint8_t bus_read8_unpaged(uint32_t address) {
    if (recording) [[unlikely]]
        return bus_recorded_read8(address);
    return bus_read8_slow(address);
}

void bus_write16_unpaged(uint32_t address, uint16_t value) {
    if (recording) [[unlikely]] {
        bus_recorded_write16(address, value);
        return;
    }
    bus_write16_slow(address, value);
}

void bus_write8_unpaged(uint32_t address, uint8_t value) {
    if (recording) [[unlikely]] {
        bus_recorded_write8(address, value);
        return;
    }
    bus_write8_slow(address, value);
}
