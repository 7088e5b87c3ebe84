// Throughput of the Z80 core on exerciser code: zexdoc from the shared test
// files, on flat 64 KB memory callbacks, a fixed number of steps per
// iteration. The figure that matters is the "T-states/s" counter.
//
// The CP/M around it lives in memory, so that the timed loop is nothing but
// steps: the BDOS entry at $0005 is a RET (the exerciser's printing is
// dropped), and the warm boot at $0000 a HALT, which a finished run would
// reach and which is checked once per iteration.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sound/z80/z80.h"

constexpr uint16_t LOAD_ADDRESS = 0x0100;
constexpr uint16_t WARM_BOOT = 0x0000;
constexpr uint16_t BDOS_ENTRY = 0x0005;
constexpr uint16_t STACK_TOP = 0xF000;  // the word at $0006, where the exerciser puts its stack
constexpr uint8_t OPCODE_HALT = 0x76;
constexpr uint8_t OPCODE_RET = 0xC9;
constexpr int STEPS_PER_ITERATION = 1000000;
// Where the shared test files lie beside the sources; Z80_BENCH_PROGRAM names
// another copy (a work tree elsewhere).
static const char* const PROGRAM_PATH = QUORVEL_SOURCE_DIR "/../shared/tests/z80/zexdoc.com";

static uint8_t program[0x10000];  // the exerciser as loaded from its file
static size_t program_size;       // its length, 0 when not loaded

// --- flat memory; the context is the memory's address ---

static uint8_t read_memory(uint64_t context, uint16_t address) {
    return reinterpret_cast<const uint8_t*>(context)[address];
}
static void write_memory(uint64_t context, uint16_t address, uint8_t value) {
    reinterpret_cast<uint8_t*>(context)[address] = value;
}
static uint8_t read_port(z80_state*, uint8_t) { return 0xFF; }
static void write_port(z80_state*, uint8_t, uint8_t) {}

static bool load_program() {
    if (program_size) return true;
    const char* path = getenv("Z80_BENCH_PROGRAM");
    FILE* file = fopen(path ? path : PROGRAM_PATH, "rb");
    if (!file) return false;
    program_size = fread(program, 1, STACK_TOP - LOAD_ADDRESS, file);
    fclose(file);
    return program_size > 0;
}

static void start_program(z80_state* z, uint8_t* memory) {
    memset(memory, 0, 0x10000);
    memcpy(memory + LOAD_ADDRESS, program, program_size);
    memory[WARM_BOOT] = OPCODE_HALT;
    memory[BDOS_ENTRY] = OPCODE_RET;
    memory[BDOS_ENTRY + 1] = uint8_t(STACK_TOP & 0xFF);
    memory[BDOS_ENTRY + 2] = uint8_t(STACK_TOP >> 8);
    z80_init(z);
    z->read_byte = read_memory;
    z->write_byte = write_memory;
    z->port_in = read_port;
    z->port_out = write_port;
    z->callback_context = reinterpret_cast<uint64_t>(memory);
    z->PC = LOAD_ADDRESS;
}

static void BM_z80_zexdoc(benchmark::State& state) {
    if (!load_program()) {
        state.SkipWithError("zexdoc.com not found beside the sources");
        return;
    }
    static uint8_t memory[0x10000];
    z80_state z{};  // zeroed: z80_init keeps the spare control bits
    start_program(&z, memory);
    uint64_t t_states = 0;
    for (auto _ : state) {
        uint32_t before = z.t_states;
        for (int i = 0; i < STEPS_PER_ITERATION; i++) z80_step(&z);
        t_states += uint32_t(z.t_states - before);
        if (z.control & Z80_HALTED) start_program(&z, memory);  // the run ended
    }
    state.counters["T-states/s"] = benchmark::Counter(double(t_states), benchmark::Counter::kIsRate);
    state.counters["steps/s"] =
        benchmark::Counter(double(state.iterations()) * STEPS_PER_ITERATION, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_z80_zexdoc)->Unit(benchmark::kMillisecond);
