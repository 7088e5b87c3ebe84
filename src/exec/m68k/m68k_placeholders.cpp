// Placeholder until the interpreter kit lands: registers are kept, no
// instruction runs, and time passes.
#include <cstdio>

#include "exec/m68k/m68k.h"

// Keeps register values and a stopped flag in static storage for the setters and getters to share,
// while execution leaves both untouched.
static uint32_t placeholder_registers[21];
static int placeholder_stopped;

// Clears nothing, so registers and the stopped flag survive a repeated call.
void interp_init() {}
void interp_set_cpu_type(int) {}
void interp_set_reg(int reg, uint32_t value) {
    if (reg >= 0 && reg < 21) placeholder_registers[reg] = value;
}
uint32_t interp_get_reg(int reg) { return reg >= 0 && reg < 21 ? placeholder_registers[reg] : 0; }
// Reports the whole budget as used, even while stopped, so a caller counting cycles still
// advances.
int interp_execute(int cycles) { return cycles; }
void interp_set_irq(int) {}
void interp_end_timeslice() {}
unsigned interp_disassemble(char* buffer, uint32_t, int) {
    snprintf(buffer, 128, "dc.w $%04X", interp_dasm_read16(0));
    return 2;
}
void interp_clear_stopped() { placeholder_stopped = 0; }
void interp_set_stopped() { placeholder_stopped = 1; }
int interp_is_stopped() { return placeholder_stopped; }
