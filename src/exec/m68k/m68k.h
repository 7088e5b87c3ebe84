// Our 68000 interpreter kit: the operations the system calls, and the ten
// memory callbacks the kit calls by these fixed names (the system defines them).
#pragma once

#include <cstdint>

constexpr int INTERP_CPU_68000 = 1;
constexpr int INTERP_DISASSEMBLY_BYTES = 128;  // a buffer of interp_disassemble, the NUL included

// Register numbers of interp_set_reg and interp_get_reg.
enum {
    INTERP_REG_D0 = 0,   // D0-D7: 0-7
    INTERP_REG_A0 = 8,   // A0-A7: 8-15
    INTERP_REG_PC = 16,
    INTERP_REG_SR = 17,
    INTERP_REG_USP = 19,
    INTERP_REG_SSP = 20,
};

void interp_init();
void interp_set_cpu_type(int type);
void interp_set_reg(int reg, uint32_t value);
uint32_t interp_get_reg(int reg);
int interp_execute(int cycles);
void interp_set_irq(int level);
void interp_end_timeslice();
unsigned interp_disassemble(char* buffer, uint32_t address, int cpu_type);

// The kit's stopped state (set by STOP, cleared when it takes an interrupt).
void interp_clear_stopped();
void interp_set_stopped();
int interp_is_stopped();

// Memory callbacks, defined outside the kit. Addresses arrive cut to 24 bits.
#ifdef QUORVEL_KIT_SYSTEM_CALLBACKS
// The system's build of the kit: the system's callbacks as inline definitions,
// so that their fast paths expand inside the handlers. That header also gives
// interp_direct_fetch, interp_direct_fetch_word, interp_direct_read and
// interp_direct_write, the host bytes behind the accesses that are plain
// memory, for the handlers' direct forms (m68k_internal.h).
#include "exec/interp_callbacks.h"
#else
uint16_t interp_dasm_read16(uint32_t address);
uint32_t interp_dasm_read32(uint32_t address);
uint16_t interp_read_imm16(uint32_t address);
uint32_t interp_read_imm32(uint32_t address);
uint16_t interp_read16(uint32_t address);
uint32_t interp_read32(uint32_t address);
uint8_t interp_read8(uint32_t address);
void interp_write16(uint32_t address, uint32_t value);
void interp_write32(uint32_t address, uint32_t value);
void interp_write8(uint32_t address, uint32_t value);
#endif
