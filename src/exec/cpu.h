// The one 68000 state record shared by recompiled routines, the runtime and the
// interpreter bridge, with the small operations every user of it needs.
#pragma once

#include <cstdint>

#include "exec/m68k/m68k_semantics.h"

constexpr uint32_t MAP_PAGE_SIZE = 0x10000;  // one page of the page tables: 64 KB
constexpr int MAP_PAGE_COUNT = 256;          // pages of the 24-bit address space

// A host pointer for each page of the 24-bit address space; null sends the
// access to the bus entry points.
typedef uint8_t* page_table[MAP_PAGE_COUNT];

// Pending interrupt bits of cpu_state.pending_irq.
constexpr uint8_t IRQ_VBLANK = 0x01;  // level 1
constexpr uint8_t IRQ_TIMER = 0x02;   // level 2
constexpr uint8_t IRQ_RESET = 0x04;   // level 3

struct cpu_state_t {
    uint64_t native_instructions;       // statistic: instructions performed by routine calls
    uint64_t interpreted_instructions;  // statistic: instructions single-stepped in the interpreter
    uint64_t native_blocks;             // statistic: routine calls made by the dispatcher
    uint8_t pending_irq;                // IRQ_* bits
    uint64_t instruction_count;         // +1 per instruction a routine performs; never reset
    int64_t run_target;                 // cycle at which the current dispatcher run ends
    int64_t cycles;                     // 68000 clocks at 12 MHz since start
    // --- the register file: d .. stopped, saved and compared as one unit ---
    uint32_t d[8];
    uint32_t a[8];       // a[7] is always the active stack pointer
    uint32_t other_sp;   // the inactive stack pointer
    uint32_t pc;         // the PC slot
    uint8_t flag_x, flag_n, flag_z, flag_v, flag_c;  // condition codes, 0 or 1
    uint8_t flag_s;      // supervisor bit
    uint8_t flag_t;      // trace bit: stored, never acted on
    uint8_t int_mask;    // interrupt mask 0-7
    uint32_t stopped;    // 1 while waiting after STOP
    // --- end of the register file ---
    uint32_t bank_offset;  // offset of the selected bank of the banked window
    page_table write_pages;
    page_table read_pages;
};

extern cpu_state_t cpu_state;

// SR = T << 15 | S << 13 | mask << 8 | X << 4 | N << 3 | Z << 2 | V << 1 | C.
inline uint16_t cpu_compose_sr() { return m68k_compose_sr(cpu_state); }
// 3 for the reset bit, else 2 for the timer, else 1 for vertical blank, else 0.
int cpu_highest_pending_level();

void cpu_reset();
void cpu_take_exception(uint32_t vector, uint32_t return_address);
void cpu_write_sr(uint16_t sr);
uint32_t cpu_read32(uint32_t address);
void cpu_write32(uint32_t address, uint32_t value);

// Paged word and byte accesses: one table lookup, the bus entry point when the
// page is null. Word addresses lose bit 0; everything is cut to 24 bits.
uint16_t bus_read16_unpaged(uint32_t address);
uint8_t bus_read8_unpaged(uint32_t address);
void bus_write16_unpaged(uint32_t address, uint16_t value);
void bus_write8_unpaged(uint32_t address, uint8_t value);

inline uint16_t cpu_read16(uint32_t address) {
    uint32_t a = address & 0xFFFFFE;
    const uint8_t* page = cpu_state.read_pages[a >> 16];
    if (page) {
        const uint8_t* p = page + (a & 0xFFFF);
        return (uint16_t)(p[0] << 8 | p[1]);
    }
    return bus_read16_unpaged(a);
}

inline uint8_t cpu_read8(uint32_t address) {
    uint32_t a = address & 0xFFFFFF;
    const uint8_t* page = cpu_state.read_pages[a >> 16];
    if (page) return page[a & 0xFFFF];
    return bus_read8_unpaged(a);
}

inline void cpu_write16(uint32_t address, uint16_t value) {
    uint32_t a = address & 0xFFFFFE;
    uint8_t* page = cpu_state.write_pages[a >> 16];
    if (page) {
        uint8_t* p = page + (a & 0xFFFF);
        p[0] = (uint8_t)(value >> 8);
        p[1] = (uint8_t)value;
        return;
    }
    bus_write16_unpaged(a, value);
}

inline void cpu_write8(uint32_t address, uint8_t value) {
    uint32_t a = address & 0xFFFFFF;
    uint8_t* page = cpu_state.write_pages[a >> 16];
    if (page) {
        page[a & 0xFFFF] = value;
        return;
    }
    bus_write8_unpaged(a, value);
}
