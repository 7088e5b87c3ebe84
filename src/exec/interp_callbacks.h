// The ten memory callbacks through which the interpreter kit reaches the 68000
// address space, as inline definitions: the same page tables and bus entry
// points as the recompiled routines, or, while verification replays a native
// block, that block's log.
//
// They are inline so that the system's build of the kit (m68k.h includes this
// header when QUORVEL_KIT_SYSTEM_CALLBACKS is defined) expands the page-table
// fast path inside its handlers: as out-of-line functions, which link-time
// inlining leaves alone (too large after it has inlined the bus paths into
// them), the calls took most of a memory-bound instruction's time. Every user
// of the callbacks in the system sees these definitions.
#pragma once

#include <cstdint>
#include <cstring>

#include "bus/bus.h"
#include "exec/cpu.h"
#include "exec/exec.h"

extern int replay_active;  // the kit replays a native block; callbacks serve from its log

// --- the paged word and byte accesses of cpu.h, always expanded ---

// The same steps as cpu_read16 and its siblings (one table lookup, the bus
// entry point when the page is null), written again so that they are always
// expanded: link-time optimisation inlines the bus paths into cpu_read16 and
// then finds it too large to expand in the kit's handlers.
[[gnu::always_inline]] inline uint16_t interp_page_read16(uint32_t address) {
    uint32_t a = address & 0xFFFFFE;
    const uint8_t* page = cpu_state.read_pages[a >> 16];
    if (page) [[likely]] {
        const uint8_t* p = page + (a & 0xFFFF);
        return (uint16_t)(p[0] << 8 | p[1]);
    }
    return bus_read16_unpaged(a);
}

[[gnu::always_inline]] inline uint8_t interp_page_read8(uint32_t address) {
    uint32_t a = address & 0xFFFFFF;
    const uint8_t* page = cpu_state.read_pages[a >> 16];
    if (page) [[likely]] return page[a & 0xFFFF];
    return bus_read8_unpaged(a);
}

[[gnu::always_inline]] inline void interp_page_write16(uint32_t address, uint16_t value) {
    uint32_t a = address & 0xFFFFFE;
    uint8_t* page = cpu_state.write_pages[a >> 16];
    if (page) [[likely]] {
        uint8_t* p = page + (a & 0xFFFF);
        p[0] = (uint8_t)(value >> 8);
        p[1] = (uint8_t)value;
        return;
    }
    bus_write16_unpaged(a, value);
}

[[gnu::always_inline]] inline void interp_page_write8(uint32_t address, uint8_t value) {
    uint32_t a = address & 0xFFFFFF;
    uint8_t* page = cpu_state.write_pages[a >> 16];
    if (page) [[likely]] {
        page[a & 0xFFFF] = value;
        return;
    }
    bus_write8_unpaged(a, value);
}

// A long as two word accesses, high word first. When both words lie in one
// page that is not null, the second lookup would find the same pointer (a
// read or write of plain memory cannot change the tables), so one lookup and
// one host load or store of the four bytes do the same; only a long at
// offset $FFFE of its page, or on a null page, takes the two word paths.
constexpr uint32_t PAGE_LAST_WORD = 0xFFFE;

[[gnu::always_inline]] inline uint32_t interp_page_read32(uint32_t address) {
    uint32_t a = address & 0xFFFFFE;
    const uint8_t* page = cpu_state.read_pages[a >> 16];
    if (page && (a & 0xFFFF) != PAGE_LAST_WORD) [[likely]] {
        uint32_t v;
        memcpy(&v, page + (a & 0xFFFF), 4);
        return __builtin_bswap32(v);
    }
    uint32_t high = interp_page_read16(address);
    return high << 16 | interp_page_read16(address + 2);
}

[[gnu::always_inline]] inline void interp_page_write32(uint32_t address, uint32_t value) {
    uint32_t a = address & 0xFFFFFE;
    uint8_t* page = cpu_state.write_pages[a >> 16];
    if (page && (a & 0xFFFF) != PAGE_LAST_WORD) [[likely]] {
        uint32_t v = __builtin_bswap32(value);
        memcpy(page + (a & 0xFFFF), &v, 4);
        return;
    }
    interp_page_write16(address, (uint16_t)(value >> 16));
    interp_page_write16(address + 2, (uint16_t)value);
}

// --- disassembler reads: always real memory, also during a replay ---

inline uint16_t interp_dasm_read16(uint32_t address) { return cpu_read16(address); }

inline uint32_t interp_dasm_read32(uint32_t address) { return cpu_read32(address); }

// --- instruction fetches: side-effect free while replaying ---

[[gnu::always_inline]] inline uint16_t interp_read_imm16(uint32_t address) {
    if (replay_active) [[unlikely]] return bus_fetch16(address);
    return interp_page_read16(address);
}

[[gnu::always_inline]] inline uint32_t interp_read_imm32(uint32_t address) {
    if (replay_active) [[unlikely]] return (uint32_t)bus_fetch16(address) << 16 | bus_fetch16(address + 2);
    return interp_page_read32(address);
}

// --- data accesses ---

[[gnu::always_inline]] inline uint16_t interp_read16(uint32_t address) {
    if (replay_active) [[unlikely]] return (uint16_t)verify_replay_read(address, 2);
    return interp_page_read16(address);
}

[[gnu::always_inline]] inline uint32_t interp_read32(uint32_t address) {
    if (replay_active) [[unlikely]] {
        uint32_t high = verify_replay_read(address, 2);
        return high << 16 | verify_replay_read(address + 2, 2);
    }
    return interp_page_read32(address);
}

[[gnu::always_inline]] inline uint8_t interp_read8(uint32_t address) {
    if (replay_active) [[unlikely]] return (uint8_t)verify_replay_read(address, 1);
    return interp_page_read8(address);
}

[[gnu::always_inline]] inline void interp_write16(uint32_t address, uint32_t value) {
    if (replay_active) [[unlikely]] {
        verify_replay_write(address, 2, value & 0xFFFF);
        return;
    }
    interp_page_write16(address, (uint16_t)value);
}

[[gnu::always_inline]] inline void interp_write32(uint32_t address, uint32_t value) {
    if (replay_active) [[unlikely]] {
        verify_replay_write(address, 2, value >> 16);
        verify_replay_write(address + 2, 2, value & 0xFFFF);
        return;
    }
    interp_page_write32(address, value);
}

[[gnu::always_inline]] inline void interp_write8(uint32_t address, uint32_t value) {
    if (replay_active) [[unlikely]] {
        verify_replay_write(address, 1, value & 0xFF);
        return;
    }
    interp_page_write8(address, (uint8_t)value);
}
