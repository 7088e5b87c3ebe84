// The ten memory callbacks through which the interpreter kit reaches the 68000
// address space: the same page tables and bus entry points as the recompiled
// routines, or, while verification replays a native block, that block's log.
#include "bus/bus.h"
#include "exec/cpu.h"
#include "exec/exec.h"
#include "exec/exec_internal.h"
#include "exec/m68k/m68k.h"

int replay_active;

// --- disassembler reads: always real memory, also during a replay ---

uint16_t interp_dasm_read16(uint32_t address) { return cpu_read16(address); }

uint32_t interp_dasm_read32(uint32_t address) { return cpu_read32(address); }

// --- instruction fetches: side-effect free while replaying ---

uint16_t interp_read_imm16(uint32_t address) {
    if (replay_active) return bus_fetch16(address);
    return cpu_read16(address);
}

uint32_t interp_read_imm32(uint32_t address) {
    if (replay_active) return (uint32_t)bus_fetch16(address) << 16 | bus_fetch16(address + 2);
    uint32_t high = cpu_read16(address);
    return high << 16 | cpu_read16(address + 2);
}

// --- data accesses ---

uint16_t interp_read16(uint32_t address) {
    if (replay_active) return (uint16_t)verify_replay_read(address, 2);
    return cpu_read16(address);
}

uint32_t interp_read32(uint32_t address) {
    if (replay_active) {
        uint32_t high = verify_replay_read(address, 2);
        return high << 16 | verify_replay_read(address + 2, 2);
    }
    return cpu_read32(address);
}

uint8_t interp_read8(uint32_t address) {
    if (replay_active) return (uint8_t)verify_replay_read(address, 1);
    return cpu_read8(address);
}

void interp_write16(uint32_t address, uint32_t value) {
    if (replay_active) {
        verify_replay_write(address, 2, value & 0xFFFF);
        return;
    }
    cpu_write16(address, (uint16_t)value);
}

void interp_write32(uint32_t address, uint32_t value) {
    if (replay_active) {
        verify_replay_write(address, 2, value >> 16);
        verify_replay_write(address + 2, 2, value & 0xFFFF);
        return;
    }
    cpu_write32(address, value);
}

void interp_write8(uint32_t address, uint32_t value) {
    if (replay_active) {
        verify_replay_write(address, 1, value & 0xFF);
        return;
    }
    cpu_write8(address, (uint8_t)value);
}
