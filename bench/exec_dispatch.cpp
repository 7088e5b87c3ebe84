// Dispatcher throughput: routine calls through the slot tables, single-stepped
// interpretation with its slot test per instruction, and interpreter-only slices.
#include <benchmark/benchmark.h>

#include <cstring>

#include "exec/cpu.h"
#include "exec/exec.h"
#include "exec/exec_internal.h"
#include "exec/m68k/m68k.h"

namespace {

constexpr uint32_t CHAIN = 0x001000;  // 16 one-instruction routines, each leaving to the next
constexpr int CHAIN_LENGTH = 16;
constexpr uint32_t LOOP = 0x002000;   // 7 nops and a branch back, no routine

uint8_t program_rom[0x100000];
uint8_t work_ram[0x10000];

// Stands in for a compiled routine of one 4-cycle instruction. The pc check stops the run if the
// dispatcher enters the wrong link. Link 15, at 0x00101E, sets pc back to 0x001000, so the chain
// never ends by itself and only the cycle limit stops it.
template <int K>
void rec_link() {
    constexpr uint32_t address = CHAIN + 2 * K;
    if (cpu_state.pc != address) exec_fatal_bad_entry(cpu_state.pc);
    cpu_state.cycles += 4;
    cpu_state.instruction_count += 1;
    cpu_state.pc = K + 1 == CHAIN_LENGTH ? CHAIN : address + 2;
}

// Expands to one entry per link in ascending address order: 0x001000, 0x001002, up to 0x00101E.
template <int... K>
std::vector<entry_table_entry> chain_entries(std::integer_sequence<int, K...>) {
    return {{CHAIN + 2 * K, rec_link<K>}...};
}

// Leaves pc at zero, so each caller sets it afterwards. The memset has to come first because it
// would wipe the page pointers, and it also zeroes the counters that the benchmarks report.
void set_up_machine(int interpreter_only) {
    memset(&cpu_state, 0, sizeof cpu_state);
    for (int n = 0; n < 16; n++) {
        cpu_state.read_pages[n] = program_rom + n * 0x10000;
        // All 16 pages from 0x100000 share one 64 KB array, so the stack top 0x10F000 is offset
        // 0xF000 in it.
        cpu_state.read_pages[0x10 + n] = work_ram;
        cpu_state.write_pages[0x10 + n] = work_ram;
    }
    for (int i = 0; i < 7; i++) {
        program_rom[LOOP + 2 * i] = 0x4E;  // nop
        program_rom[LOOP + 2 * i + 1] = 0x71;
    }
    program_rom[LOOP + 14] = 0x60;  // bra.s LOOP
    // The displacement counts from the word after the branch: LOOP + 16 - 16 = LOOP.
    program_rom[LOOP + 15] = (uint8_t)-16;
    std::vector<entry_table_entry> entries = chain_entries(std::make_integer_sequence<int, CHAIN_LENGTH>{});
    exec_init(entries.data(), entries.size(), interpreter_only);
    exec_set_verify(0);
    cpu_state.flag_s = 1;
    cpu_state.int_mask = 7;
    cpu_state.a[7] = 0x10F000;
}

void BM_NativeDispatch(benchmark::State& state) {
    set_up_machine(0);
    cpu_state.pc = CHAIN;
    // At 4 cycles a link, each iteration dispatches about 10,000 routines.
    for (auto _ : state) exec_run_until(cpu_state.cycles + 4 * 10000);
    state.SetItemsProcessed((int64_t)cpu_state.native_blocks);
}
BENCHMARK(BM_NativeDispatch);

void BM_InterpretedStretch(benchmark::State& state) {
    set_up_machine(0);
    cpu_state.pc = LOOP;
    // One pass takes 7 * 4 + 10 = 38 cycles on a 68000, so a slice is about 20 passes.
    for (auto _ : state) exec_run_until(cpu_state.cycles + 768);
    state.SetItemsProcessed((int64_t)cpu_state.interpreted_instructions);
}
BENCHMARK(BM_InterpretedStretch);

void BM_InterpreterOnlySlices(benchmark::State& state) {
    set_up_machine(1);
    cpu_state.pc = LOOP;
    int64_t start = cpu_state.cycles;
    for (auto _ : state) exec_run_until(cpu_state.cycles + 202752);
    // Items are 68000 cycles here: nothing counts instructions in these runs.
    state.SetItemsProcessed(cpu_state.cycles - start);
}
BENCHMARK(BM_InterpreterOnlySlices);

}  // namespace
