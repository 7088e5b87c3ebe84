// The one header every recompiled routine includes, and all that a routine
// uses: the processor state with its paged memory and bus entry points, the
// word and long accessors, the helper functions the routines share, the
// results and condition codes of the shared 68000 model, and the three
// operations a routine may call (SR write, exception entry, the bad-entry stop).
#pragma once

#include <cstdint>

#include "exec/cpu.h"
#include "exec/m68k/m68k_decode.h"
#include "exec/m68k/m68k_semantics.h"

// Ends the process: a routine was entered at an address it does not contain.
[[noreturn]] void exec_fatal_bad_entry(uint32_t address);

// --- memory: word accessors expanded where they are used, longs out of line ---

// Word accesses are the system's paged accessors: bit 0 of the address
// cleared, the page looked up at the access, the bus entry point when the page
// is null.
inline uint16_t mem_read16(uint32_t ea) { return cpu_read16(ea); }
inline void mem_write16(uint32_t ea, uint16_t value) { cpu_write16(ea, value); }

// Two word accesses, high word first, each with its own page lookup.
uint32_t mem_read32(uint32_t ea);
void mem_write32(uint32_t ea, uint32_t value);

// --- helpers: result returned, condition codes written to cpu_state ---

inline uint8_t op_abcd8(uint8_t src, uint8_t dst) { return m68k_abcd8(cpu_state, src, dst); }
inline uint8_t op_sbcd8(uint8_t src, uint8_t dst) { return m68k_sbcd8(cpu_state, src, dst); }
inline uint16_t op_sub16_flags(uint16_t src, uint16_t dst) { return m68k_sub16_flags(cpu_state, src, dst); }
inline uint16_t op_lsr16_reg(uint16_t value, uint32_t count) { return m68k_lsr16_reg(cpu_state, value, count); }
inline uint16_t op_lsl16_reg(uint16_t value, uint32_t count) { return m68k_lsl16_reg(cpu_state, value, count); }
inline uint16_t op_asl16_reg(uint16_t value, uint32_t count) { return m68k_asl16_reg(cpu_state, value, count); }
inline uint32_t op_asl32_reg(uint32_t value, uint32_t count) { return m68k_asl32_reg(cpu_state, value, count); }
inline uint8_t op_roxr8_reg(uint8_t value, uint32_t count) { return m68k_roxr8_reg(cpu_state, value, count); }
