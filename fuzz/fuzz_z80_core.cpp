// The Z80 core on random code: the input gives the interrupt pattern, the
// bytes the ports answer with, and the first bytes of the 64 KB memory, the
// rest of which is fixed random data. The core is stepped a bounded number of
// times with the IRQ line and NMI pulses following the pattern; T-states must
// grow with every step.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_support.h"
#include "sound/z80/z80.h"

static const int STEPS = 256;  // enough for the core; longer runs only repeat loops
static const int PORT_ANSWERS = 16;

static uint8_t memory[0x10000];
static uint8_t pristine[0x10000];
static uint8_t port_answers[PORT_ANSWERS];
static unsigned port_reads;

static uint8_t read_byte(uint64_t, uint16_t address) { return memory[address]; }
static void write_byte(uint64_t, uint16_t address, uint8_t value) { memory[address] = value; }
static uint8_t port_in(z80_state*, uint8_t port) { return port_answers[(port + port_reads++) % PORT_ANSWERS]; }
static void port_out(z80_state*, uint8_t port, uint8_t value) { port_answers[port % PORT_ANSWERS] ^= value; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    uint32_t x = 0x9E3779B9;
    for (uint8_t& b : pristine) {
        x = x * 1664525u + 1013904223u;
        b = (uint8_t)(x >> 24);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_reader input{data, size};
    uint32_t irq_pattern = input.dword();  // bit n: the IRQ line during step n mod 32
    uint16_t nmi_period = input.word();    // an NMI pulse every nmi_period steps (0: none)
    for (uint8_t& answer : port_answers) answer = input.byte();
    port_reads = 0;
    memcpy(memory, pristine, sizeof memory);
    memcpy(memory, input.rest(), input.left() < sizeof memory ? input.left() : sizeof memory);

    z80_state z;
    z80_init(&z);
    z.read_byte = read_byte;
    z.write_byte = write_byte;
    z.port_in = port_in;
    z.port_out = port_out;
    for (int step = 0; step < STEPS; step++) {
        bool irq = (irq_pattern >> (step % 32)) & 1;
        z.control = (uint8_t)((z.control & ~Z80_INT_PENDING) | (irq ? Z80_INT_PENDING : 0));
        if (nmi_period && step % nmi_period == 0) z80_pulse_nmi(&z);
        uint32_t before = z.t_states;
        z80_step(&z);
        if (z.t_states == before) abort();  // every step takes time
        if (z.interrupt_mode > 2) abort();
    }
    return 0;
}
