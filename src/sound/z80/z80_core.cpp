// The Z80 core: power-on state, the step, and the acceptance of NMI and IRQ
// in the three interrupt modes.
#include "sound/z80/z80_internal.h"

constexpr uint16_t SP_AT_POWER_ON = 0xFFFF;
constexpr uint8_t A_AT_POWER_ON = 0xFF;
constexpr uint8_t FLAGS_AT_POWER_ON = 0xFF;  // reads as F = 0xFF either way round
constexpr uint8_t OPCODE_NOP = 0x00;

// --- interrupt acceptance ---

static void accept_nmi(z80_state* z) {
    z->t_states += Z80_NMI_T_STATES;
    // iff2 keeps the state before the NMI, so that RETN can restore it.
    z->control &= uint8_t(~(Z80_IFF1 | Z80_HALTED | Z80_NMI_PENDING));
    z80_increment_r(z);
    z80_call(z, Z80_NMI_VECTOR);
}

static void accept_irq(z80_state* z) {
    z->control &= uint8_t(~(Z80_IFF1 | Z80_IFF2 | Z80_HALTED | Z80_INT_PENDING));
    z80_increment_r(z);
    switch (z->interrupt_mode) {
    case 0:
        // The device's byte is executed as an opcode; with our data bus at 0
        // it is a NOP and execution goes on with interrupts disabled.
        z->t_states += Z80_IM0_T_STATES;
        z80_exec_main(z, z->interrupt_data);
        break;
    case 1:
        z->t_states += Z80_IM1_T_STATES;
        z80_call(z, Z80_IM1_VECTOR);
        break;
    default:
        // The table address's low byte comes from the bus unmasked.
        z->t_states += Z80_IM2_T_STATES;
        z80_call(z, z80_read_word(z, uint16_t(z->I << 8 | z->interrupt_data)));
        break;
    }
}

// At the end of every step; first match wins. An expiring EI delay takes
// the whole check, so an NMI or IRQ arriving then waits one more step.
void z80_process_interrupts(z80_state* z) {
    if (z->ei_delay != 0) {
        z->ei_delay = uint8_t(z->ei_delay - 1);
        if (z->ei_delay == 0) z->control |= Z80_IFF1 | Z80_IFF2;
        return;
    }
    if (z->control & Z80_NMI_PENDING) {
        accept_nmi(z);
        return;
    }
    if ((z->control & (Z80_IFF1 | Z80_INT_PENDING)) == (Z80_IFF1 | Z80_INT_PENDING)) accept_irq(z);
}

// --- public operations ---

void z80_init(z80_state* z) {
    z->read_byte = nullptr;
    z->write_byte = nullptr;
    z->port_in = nullptr;
    z->port_out = nullptr;
    z->callback_context = 0;
    z->t_states = 0;
    z->PC = 0;
    z->SP = SP_AT_POWER_ON;
    z->IX = 0;
    z->IY = 0;
    z->WZ = 0;
    z->A = A_AT_POWER_ON;
    z->B = z->C = z->D = z->E = z->H = z->L = 0;
    z->A_alt = z->B_alt = z->C_alt = z->D_alt = z->E_alt = z->H_alt = z->L_alt = z->F_alt = 0;
    z->I = 0;
    z->R = 0;
    z->flag_byte = FLAGS_AT_POWER_ON;
    z->ei_delay = 0;
    z->interrupt_mode = 0;
    z->interrupt_data = 0;
    // The unused control bits 5-7 are left as they are.
    z->control &= uint8_t(~(Z80_IFF1 | Z80_IFF2 | Z80_HALTED | Z80_INT_PENDING | Z80_NMI_PENDING));
}

void z80_step(z80_state* z) {
    // A halted processor runs NOPs without fetching; PC stays after the HALT.
    // PC goes to the decoder in a register as well as in the state.
    uint16_t pc = z->PC;
    uint8_t opcode = OPCODE_NOP;
    if (!(z->control & Z80_HALTED)) {
        opcode = z80_read_byte(z, pc);
        pc = uint16_t(pc + 1);
        z->PC = pc;
    }
    z80_exec_main_at(z, opcode, pc);
    if (z->ei_delay | z80_interrupt_check_needed[z->control]) z80_process_interrupts(z);
}

void z80_pulse_nmi(z80_state* z) { z->control |= Z80_NMI_PENDING; }
