// A small machine for the execution-core tests: program ROM, banked window and
// system ROM as plain host buffers behind the page tables, work RAM read and
// written directly, everything else null (the bus entry points).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "exec/cpu.h"
#include "exec/exec.h"
#include "exec/exec_internal.h"
#include "exec/m68k/m68k.h"

namespace exec_test {

constexpr uint32_t PAGE = 0x10000;
constexpr uint32_t STACK_TOP = 0x10F000;  // supervisor stack in work RAM

inline uint8_t program_rom[16 * PAGE];
inline uint8_t banked_rom[16 * PAGE];
inline uint8_t system_rom[2 * PAGE];
inline uint8_t work_ram[PAGE];

// The host byte behind a 68000 address of one of the buffers above.
inline uint8_t* host_byte(uint32_t address) {
    uint32_t a = address & 0xFFFFFF;
    switch (a >> 20) {
    case 0x0: return &program_rom[a];
    case 0x1: return &work_ram[a & 0xFFFF];
    case 0x2: return &banked_rom[a - 0x200000];
    case 0xC: return &system_rom[a & 0x1FFFF];
    default: return nullptr;
    }
}

inline void poke16(uint32_t address, uint16_t value) {
    uint8_t* p = host_byte(address);
    p[0] = (uint8_t)(value >> 8);
    p[1] = (uint8_t)value;
}

inline void poke32(uint32_t address, uint32_t value) {
    poke16(address, (uint16_t)(value >> 16));
    poke16(address + 2, (uint16_t)value);
}

// Writes 68000 code words from an address on.
inline void code(uint32_t address, std::initializer_list<uint16_t> words) {
    for (uint16_t w : words) {
        poke16(address, w);
        address += 2;
    }
}

inline uint16_t peek16(uint32_t address) {
    const uint8_t* p = host_byte(address);
    return (uint16_t)(p[0] << 8 | p[1]);
}

inline uint32_t peek32(uint32_t address) { return (uint32_t)peek16(address) << 16 | peek16(address + 2); }

// 68000 opcodes the tests use.
constexpr uint16_t OP_NOP = 0x4E71;
constexpr uint16_t OP_RTE = 0x4E73;
constexpr uint16_t OP_STOP = 0x4E72;       // followed by the new SR
constexpr uint16_t OP_JMP_ABS_L = 0x4EF9;  // followed by the long target
constexpr uint16_t OP_BRA_SELF = 0x60FE;   // bra.s *
inline uint16_t op_bra_s(int8_t displacement) { return (uint16_t)(0x6000 | (uint8_t)displacement); }
inline uint16_t op_moveq(int reg, int8_t value) { return (uint16_t)(0x7000 | reg << 9 | (uint8_t)value); }

// A fresh machine: state zeroed, supervisor mode with mask 7, the buffers
// cleared and mapped, and the slot tables built from the given entries.
class ExecTest : public ::testing::Test {
protected:
    void build(const std::vector<entry_table_entry>& entries, int interpreter_only = 0) {
        memset(&cpu_state, 0, sizeof cpu_state);
        memset(program_rom, 0, sizeof program_rom);
        memset(banked_rom, 0, sizeof banked_rom);
        memset(system_rom, 0, sizeof system_rom);
        memset(work_ram, 0, sizeof work_ram);
        for (int n = 0; n < 16; n++) {
            cpu_state.read_pages[n] = program_rom + n * PAGE;
            cpu_state.read_pages[0x10 + n] = work_ram;
            cpu_state.write_pages[0x10 + n] = work_ram;
            cpu_state.read_pages[0x20 + n] = banked_rom + n * PAGE;
        }
        for (int n = 0; n < 16; n++) cpu_state.read_pages[0xC0 + n] = system_rom + (n & 1) * PAGE;
        exec_init(entries.data(), entries.size(), interpreter_only);
        exec_set_verify(0);
        cpu_state.flag_s = 1;
        cpu_state.int_mask = 7;
        cpu_state.a[7] = STACK_TOP;
        interp_live = 0;
        replay_active = 0;
    }
    void SetUp() override { build({}); }
    void TearDown() override { exec_set_verify(0); }
};

// --- hand-written routines in the fixed form ---

// Charges one instruction and its cycles, as every translated instruction does.
inline void charge(int64_t cycles) {
    cpu_state.cycles += cycles;
    cpu_state.instruction_count += 1;
}

// A taken backward branch: leaves for the dispatcher once the budget is used up.
inline bool budget_exit(uint32_t target) {
    if (cpu_state.cycles >= cpu_state.run_target) {
        cpu_state.pc = target;
        return true;
    }
    return false;
}

}  // namespace exec_test
