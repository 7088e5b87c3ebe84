// Where the 68000 finds the bytes of the program region: the fixed area
// $000000-$0FFFFF, the banked window $200000-$2FFFFF, and what a region that
// does not fill whole pages reads beyond its end. The memory map builds its
// pages by these rules and the recompiler reads its code image by them, so
// that routines are made from exactly the bytes the game runs on.
#pragma once

#include <cstdint>

#include "exec/cpu.h"

constexpr uint64_t PROGRAM_BANK_BYTES = 0x100000;  // one bank of the window; also the fixed area
constexpr uint8_t PROGRAM_PADDING_BYTE = 0xFF;     // what a short region reads beyond its end

// The region's size as mapped: rounded up to whole pages, at least one page,
// so that no page pointer runs past its end.
inline uint64_t map_program_mapped_size(uint64_t size) {
    uint64_t pages = (size + MAP_PAGE_SIZE - 1) / MAP_PAGE_SIZE;
    return (pages ? pages : 1) * (uint64_t)MAP_PAGE_SIZE;
}

// The region offset behind an offset of the fixed area: the region's first
// megabyte, or all of a smaller region repeated.
inline uint64_t map_fixed_area_offset(uint64_t mapped_size, uint64_t offset) {
    uint64_t mirror = mapped_size < PROGRAM_BANK_BYTES ? mapped_size : PROGRAM_BANK_BYTES;
    return offset % mirror;
}

// The region offset behind an offset of the banked window with a bank
// selected: the part behind the first megabyte, taken modulo its size, so that
// a banked part that is not a whole number of banks repeats inside a bank; a
// region without a banked part shows the fixed area's mirror.
inline uint64_t map_window_offset(uint64_t mapped_size, uint64_t bank_offset, uint64_t offset) {
    if (mapped_size <= PROGRAM_BANK_BYTES) return map_fixed_area_offset(mapped_size, offset);
    return PROGRAM_BANK_BYTES + (bank_offset + offset) % (mapped_size - PROGRAM_BANK_BYTES);
}
