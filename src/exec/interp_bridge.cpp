// The bridge to the interpreter kit: the kit keeps its own copy of the 68000
// registers, so the processor state moves into it before the dispatcher
// interprets and back afterwards.
#include "exec/cpu.h"
#include "exec/exec.h"
#include "exec/exec_internal.h"
#include "exec/m68k/m68k.h"

// The kit's SR write moves no stack pointer, so the SR goes in first; register
// 15 is then the active stack pointer and 19 (S = 1) or 20 (S = 0) the other.
void exec_state_to_interp() {
    interp_set_reg(INTERP_REG_SR, cpu_compose_sr());
    for (int i = 0; i < 8; i++) interp_set_reg(INTERP_REG_D0 + i, cpu_state.d[i]);
    for (int i = 0; i < 8; i++) interp_set_reg(INTERP_REG_A0 + i, cpu_state.a[i]);
    interp_set_reg(cpu_state.flag_s ? INTERP_REG_USP : INTERP_REG_SSP, cpu_state.other_sp);
    interp_set_reg(INTERP_REG_PC, cpu_state.pc);
    if (cpu_state.stopped) {
        interp_set_stopped();
    } else {
        interp_clear_stopped();
    }
    interp_live = 1;
    interp_set_irq(cpu_highest_pending_level());
}

// The flags are split straight from the kit's SR, with no stack exchange: the
// kit's A7 already is the stack pointer of its S bit.
void exec_state_from_interp() {
    interp_live = 0;
    m68k_split_sr(cpu_state, interp_get_reg(INTERP_REG_SR));
    for (int i = 0; i < 8; i++) cpu_state.d[i] = interp_get_reg(INTERP_REG_D0 + i);
    for (int i = 0; i < 8; i++) cpu_state.a[i] = interp_get_reg(INTERP_REG_A0 + i);
    cpu_state.other_sp = interp_get_reg(cpu_state.flag_s ? INTERP_REG_USP : INTERP_REG_SSP);
    cpu_state.pc = interp_get_reg(INTERP_REG_PC);  // all 32 bits: the kit keeps the upper byte
    cpu_state.stopped = (uint32_t)interp_is_stopped();
}
