// Our Z80 interpreter: a self-contained component that knows nothing of the
// system around it. Memory and ports are reached only through the four
// callbacks in the state; time is the 32-bit T-state counter, which the host
// reads before and after each step and subtracts modulo 2^32.
#pragma once

#include <cstdint>

struct z80_state;

// Bits of z80_state::control.
constexpr uint8_t Z80_IFF1 = 0x01;         // interrupts enabled
constexpr uint8_t Z80_IFF2 = 0x02;         // copy kept through an NMI, read by LD A,I/R
constexpr uint8_t Z80_HALTED = 0x04;       // HALT executed, running NOPs
constexpr uint8_t Z80_INT_PENDING = 0x08;  // the IRQ input: the host sets it before every step
constexpr uint8_t Z80_NMI_PENDING = 0x10;  // set by z80_pulse_nmi, cleared when the NMI is taken

using z80_read_fn = uint8_t (*)(uint64_t context, uint16_t address);
using z80_write_fn = void (*)(uint64_t context, uint16_t address, uint8_t value);
// The port callbacks get the whole state, so that the host can look at the
// registers (B or A hold the high byte of the port address); PC then already
// points past the whole instruction.
using z80_port_in_fn = uint8_t (*)(z80_state* state, uint8_t port);
using z80_port_out_fn = void (*)(z80_state* state, uint8_t port, uint8_t value);

struct z80_state {
    z80_read_fn read_byte;      // memory read
    z80_write_fn write_byte;    // memory write
    z80_port_in_fn port_in;     // port read, low byte of the port address
    z80_port_out_fn port_out;   // port write, low byte of the port address
    uint64_t callback_context;  // first argument of read_byte and write_byte
    uint32_t t_states;          // T-states executed, wraps modulo 2^32

    uint16_t PC;
    uint16_t SP;
    uint16_t IX;
    uint16_t IY;
    uint16_t WZ;  // internal memory pointer, seen only through BIT n,(HL)

    uint8_t A, B, C, D, E, H, L;
    // The alternate set; F_alt is in the Z80's own F layout (bit 7 S ... bit 0 C).
    uint8_t A_alt, B_alt, C_alt, D_alt, E_alt, H_alt, L_alt, F_alt;
    uint8_t I;  // interrupt vector base
    uint8_t R;  // refresh counter; only its low 7 bits count

    // The live flags in the reverse of the F layout: bit 0 S, 1 Z, 2 Y, 3 H,
    // 4 X, 5 P/V, 6 N, 7 C. F <-> flag_byte is a bit reversal.
    uint8_t flag_byte;
    uint8_t ei_delay;        // instructions left before an EI takes effect
    uint8_t interrupt_mode;  // 0, 1 or 2
    uint8_t interrupt_data;  // byte a device puts on the bus when interrupting

    // Control bits Z80_IFF1 ... Z80_NMI_PENDING (above); bits 5-7 unused.
    // The host drives the IRQ line before every step with
    // control = (control & ~Z80_INT_PENDING) | (level ? Z80_INT_PENDING : 0).
    uint8_t control;
};

// Puts the processor in its power-on state with null callbacks; the caller
// installs all four callbacks before the first step.
void z80_init(z80_state* state);
// Runs one instruction (or one idle NOP while halted), then the interrupt check.
void z80_step(z80_state* state);
// Raises the NMI input; two pulses before the next step give one NMI.
void z80_pulse_nmi(z80_state* state);
