// Costs of the 68000's memory accesses: the paged fast path that RAM and ROM
// take, the bus entry points for devices and open bus, and accesses while the
// verification recorder logs them.
#include <benchmark/benchmark.h>

#include <vector>

#include "bus/bus.h"
#include "exec/cpu.h"

namespace {

constexpr int BATCH = 1024;  // accesses per iteration

void build_map() {
    static std::vector<uint8_t> program(3 << 20, 0x4E);
    static std::vector<uint8_t> system_rom(128 << 10, 0x71);
    map_config config = {program.data(), program.size(), system_rom.data(), 1, 0};
    map_init(&config);
    io_init(1);
}

void BM_PagedRead16(benchmark::State& state) {
    build_map();
    uint32_t sum = 0;
    for (auto _ : state) {
        for (uint32_t i = 0; i < BATCH; i++) sum += cpu_read16(0x100000 + i * 2);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * BATCH);
}
BENCHMARK(BM_PagedRead16);

void BM_Read32AcrossMap(benchmark::State& state) {
    build_map();
    uint32_t sum = 0;
    for (auto _ : state) {
        for (uint32_t i = 0; i < BATCH; i++) sum += cpu_read32(0x0FF000 + i * 4);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * BATCH);
}
BENCHMARK(BM_Read32AcrossMap);

void BM_OpenBusRead16(benchmark::State& state) {
    build_map();
    uint32_t sum = 0;
    for (auto _ : state) {
        for (uint32_t i = 0; i < BATCH; i++) sum += cpu_read16(0x800000 + i * 2);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * BATCH);
}
BENCHMARK(BM_OpenBusRead16);

void BM_InputPortRead8(benchmark::State& state) {
    build_map();
    uint32_t sum = 0;
    for (auto _ : state) {
        for (uint32_t i = 0; i < BATCH; i++) sum += cpu_read8(0x340000 + (i & 0xFE));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * BATCH);
}
BENCHMARK(BM_InputPortRead8);

// One recording per iteration, as verification brackets each native block.
void BM_RecordedRamAccess(benchmark::State& state) {
    build_map();
    uint32_t sum = 0;
    for (auto _ : state) {
        bus_begin_recording();
        for (uint32_t i = 0; i < BATCH / 2; i++) {
            sum += cpu_read16(0x100000 + i * 2);
            cpu_write16(0x108000 + i * 2, (uint16_t)sum);
        }
        const bus_access* log;
        sum += (uint32_t)bus_end_recording(&log);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * BATCH);
}
BENCHMARK(BM_RecordedRamAccess);

}  // namespace
