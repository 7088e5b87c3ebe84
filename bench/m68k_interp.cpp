// 68000 instructions per second of the interpreter kit, running two programs
// of our own through the real page tables and memory callbacks, in slices of
// 100,000 cycles as an interpreter-only run gives them.
//
//   bench_m68k_interp   reports instr/s for the CPU-bound mix and the copy loop
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "exec/cpu.h"
#include "exec/exec_internal.h"
#include "exec/m68k/m68k.h"

constexpr int SLICE_CYCLES = 100000;
constexpr uint32_t PAGE_BYTES = 0x10000;
constexpr int RAM_FIRST_PAGE = 0x10;  // work RAM at $100000
constexpr int RAM_PAGES = 2;
constexpr uint32_t STACK_TOP = 0x11FFF0;

// CPU-bound mix (assembled with GNU as -m68000):
//   000000  lea $100000,a0 / move.w #999,d7 / moveq #1,d2 / moveq #3,d3 / move.l #$12345678,d4
//   000014  outer: move.w #99,d6
//   000018  inner: move.l d0,d1 / add.l d2,d1 / sub.w d3,d1 / andi.w #$FFF,d1 / or.l d4,d0
//           eor.w d1,d2 / lsl.w #2,d3 / lsr.l #1,d4 / move.w (a0),d5 / add.w d5,d0
//           move.w d0,2(a0) / addq.w #1,d3 / cmp.w d3,d5 / bne.s skip / nop
//   00003A  skip: dbra d6,inner / bsr.s sub / mulu.w d1,d0 / dbra d7,outer / stop #$2700
//   00004A  sub: move.l (a0)+,d1 / subq.l #4,a0 / rts
static const uint16_t MIX_PROGRAM[] = {
    0x41F9, 0x0010, 0x0000, 0x3E3C, 0x03E7, 0x7401, 0x7603, 0x283C, 0x1234, 0x5678,
    0x3C3C, 0x0063, 0x2200, 0xD282, 0x9243, 0x0241, 0x0FFF, 0x8084, 0xB342, 0xE54B,
    0xE28C, 0x3A10, 0xD045, 0x3140, 0x0002, 0x5243, 0xBA43, 0x6602, 0x4E71, 0x51CE,
    0xFFDC, 0x610A, 0xC0C1, 0x51CF, 0xFFD0, 0x4E72, 0x2700, 0x2218, 0x5988, 0x4E75,
};

// 64 KB copy and fill, ten passes:
//   000000  move.w #9,d7
//   000004  pass: lea $100000,a0 / lea $110000,a1 / move.w #16383,d0
//   000014  copy: move.l (a0)+,(a1)+ / dbra d0,copy
//   00001A  lea $110000,a1 / move.w #16383,d0 / moveq #0,d1
//   000026  fill: move.l d1,(a1)+ / dbra d0,fill / dbra d7,pass / stop #$2700
static const uint16_t COPY_PROGRAM[] = {
    0x3E3C, 0x0009, 0x41F9, 0x0010, 0x0000, 0x43F9, 0x0011, 0x0000, 0x303C, 0x3FFF,
    0x22D8, 0x51C8, 0xFFFC, 0x43F9, 0x0011, 0x0000, 0x303C, 0x3FFF, 0x7200, 0x22C1,
    0x51C8, 0xFFFC, 0x51CF, 0xFFD6, 0x4E72, 0x2700,
};

// --- the machine: a ROM page and two RAM pages behind the page tables ---

static std::vector<uint8_t> rom(PAGE_BYTES);
static std::vector<uint8_t> ram(PAGE_BYTES * RAM_PAGES);
static std::vector<uint8_t> ram_at_start(PAGE_BYTES * RAM_PAGES);  // every run starts from these bytes

static void load_program(const uint16_t* words, size_t count) {
    memset(&cpu_state, 0, sizeof cpu_state);
    std::fill(rom.begin(), rom.end(), 0);
    for (size_t i = 0; i < count; i++) {
        rom[2 * i] = (uint8_t)(words[i] >> 8);
        rom[2 * i + 1] = (uint8_t)words[i];
    }
    for (size_t i = 0; i < ram_at_start.size(); i++) ram_at_start[i] = (uint8_t)(i * 7);
    // The verification's replay flag is written by the program; without a
    // write here the link-time optimiser could drop its test from the kit.
    replay_active = 0;
    cpu_state.read_pages[0] = rom.data();
    for (int p = 0; p < RAM_PAGES; p++) {
        cpu_state.read_pages[RAM_FIRST_PAGE + p] = ram.data() + p * PAGE_BYTES;
        cpu_state.write_pages[RAM_FIRST_PAGE + p] = ram.data() + p * PAGE_BYTES;
    }
    interp_init();
    interp_set_cpu_type(INTERP_CPU_68000);
}

static void start_program() {
    ram = ram_at_start;
    interp_set_reg(INTERP_REG_SR, 0x2700);
    for (int r = 0; r < 16; r++) interp_set_reg(r, 0);
    interp_set_reg(INTERP_REG_A0 + 7, STACK_TOP);
    interp_set_reg(INTERP_REG_PC, 0);
    interp_clear_stopped();
    interp_set_irq(0);
}

// Instructions of one whole run, counted by single-stepping it once.
static uint64_t count_instructions() {
    start_program();
    uint64_t n = 0;
    while (!interp_is_stopped()) {
        interp_execute(1);
        n++;
    }
    return n;
}

// Each timed run starts from the same registers and memory, so it performs
// the instructions counted (STOP included); a second count after the timing
// confirms that the runs did not change what the next one does.
static void run_program(benchmark::State& state, const uint16_t* words, size_t count) {
    load_program(words, count);
    uint64_t per_run = count_instructions();
    uint64_t total = 0;
    for (auto _ : state) {
        start_program();
        while (!interp_is_stopped()) benchmark::DoNotOptimize(interp_execute(SLICE_CYCLES));
        total += per_run;
    }
    if (count_instructions() != per_run) state.SkipWithError("runs differ in their instruction count");
    state.counters["instr/s"] = benchmark::Counter((double)total, benchmark::Counter::kIsRate);
    state.counters["instr/run"] = (double)per_run;
}

static void BM_m68k_mix(benchmark::State& state) {
    run_program(state, MIX_PROGRAM, sizeof MIX_PROGRAM / sizeof MIX_PROGRAM[0]);
}
BENCHMARK(BM_m68k_mix)->Unit(benchmark::kMillisecond);

static void BM_m68k_copy(benchmark::State& state) {
    run_program(state, COPY_PROGRAM, sizeof COPY_PROGRAM / sizeof COPY_PROGRAM[0]);
}
BENCHMARK(BM_m68k_copy)->Unit(benchmark::kMillisecond);
