// The long accessors of the recompiled routines, out of line to bound the
// routines' code size: two word accesses, high word first, the second at the
// address plus 2 with its own page lookup (a long at $xxFFFE spans two pages).
#include "recompiled/rec_runtime.h"

uint32_t mem_read32(uint32_t ea) {
    uint32_t high = mem_read16(ea);
    return high << 16 | mem_read16(ea + 2);
}

void mem_write32(uint32_t ea, uint32_t value) {
    mem_write16(ea, (uint16_t)(value >> 16));
    mem_write16(ea + 2, (uint16_t)value);
}
