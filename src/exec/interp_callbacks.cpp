// The interpreter kit's memory callbacks: their state and their out-of-line
// paths (the replay, the bus entry points, longs across a page end); the fast
// paths are inline definitions in interp_callbacks.h.
#include "exec/interp_callbacks.h"

#include "bus/bus.h"
#include "exec/exec.h"
#include "exec/exec_internal.h"

// A readable page that is never in the tables: the fetch hint before the
// first fetch, so that the hint is never null and never matches a null entry.
static const uint8_t no_page[MAP_PAGE_SIZE] = {};

int replay_active;
const uint8_t* interp_fetch_page_hint = no_page;

// --- disassembler reads: always real memory, also during a replay ---

uint16_t interp_dasm_read16(uint32_t address) { return cpu_read16(address); }

uint32_t interp_dasm_read32(uint32_t address) { return cpu_read32(address); }

// --- instruction fetches ---

uint16_t interp_fetch16_slow(uint32_t address) {
    if (replay_active) return bus_fetch16(address);
    const uint8_t* page = cpu_state.read_pages[(address & 0xFFFFFE) >> 16];
    if (page) interp_fetch_page_hint = page;
    return cpu_read16(address);
}

// --- data accesses ---

uint16_t interp_read16_slow(uint32_t address) {
    if (replay_active) return (uint16_t)verify_replay_read(address, 2);
    return cpu_read16(address);
}

uint32_t interp_read32_slow(uint32_t address) {
    if (replay_active) {
        uint32_t high = verify_replay_read(address, 2);
        return high << 16 | verify_replay_read(address + 2, 2);
    }
    return cpu_read32(address);
}

uint8_t interp_read8_slow(uint32_t address) {
    if (replay_active) return (uint8_t)verify_replay_read(address, 1);
    return cpu_read8(address);
}

void interp_write16_slow(uint32_t address, uint32_t value) {
    if (replay_active) {
        verify_replay_write(address, 2, value & 0xFFFF);
        return;
    }
    cpu_write16(address, (uint16_t)value);
}

void interp_write32_slow(uint32_t address, uint32_t value) {
    if (replay_active) {
        verify_replay_write(address, 2, value >> 16);
        verify_replay_write(address + 2, 2, value & 0xFFFF);
        return;
    }
    cpu_write32(address, value);
}

void interp_write8_slow(uint32_t address, uint32_t value) {
    if (replay_active) {
        verify_replay_write(address, 1, value & 0xFF);
        return;
    }
    cpu_write8(address, (uint8_t)value);
}
