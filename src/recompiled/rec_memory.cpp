// The long accessors of the recompiled routines, out of line to bound the
// routines' code size. They are the processor state's long accesses: two word
// accesses, high word first, the second at the address plus 2 with its own
// page lookup (a long at $xxFFFE spans two pages).
#include "recompiled/rec_runtime.h"

uint32_t mem_read32(uint32_t ea) { return cpu_read32(ea); }

void mem_write32(uint32_t ea, uint32_t value) { cpu_write32(ea, value); }
