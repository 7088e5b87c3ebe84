// Video throughput: whole frames of the worst case the line renderer meets
// (96 sprites on every line, the rest of the 381 scanned, a full fix layer),
// and the start-up decode of a full-size 20 MB sprite region.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "app/app.h"
#include "video/video.h"
#include "video/video_internal.h"

namespace {

constexpr uint64_t FULL_SPRITE_REGION = 0x1400000;  // 163,840 tiles
constexpr uint64_t BENCH_SPRITE_TILES = 4096;

std::vector<uint8_t> random_bytes(uint64_t count, uint32_t seed) {
    std::vector<uint8_t> bytes(count);
    std::mt19937 generator(seed);
    for (uint8_t& b : bytes) b = (uint8_t)generator();
    return bytes;
}

// 96 sprites of 32 tiles cover every line, in chains of four, spread across
// the screen, with random tiles, flips and palettes; sprites 96-380 sit below
// the picture so that every line scans all 381 headers.
void build_busy_screen() {
    std::vector<uint8_t> sprites = random_bytes(BENCH_SPRITE_TILES * SPRITE_TILE_BYTES, 1);
    std::vector<uint8_t> system_fix = random_bytes(SYSTEM_FIX_BYTES, 2);
    std::vector<uint8_t> zoom(ZOOM_TABLE_BYTES);
    for (int v = 0; v < 256; v++)
        for (int u = 0; u < 256; u++) zoom[v * 256 + u] = (uint8_t)(u * 256 / (v + 1) > 255 ? 255 : u * 256 / (v + 1));
    if (video_init(sprites.data(), sprites.size(), nullptr, 0, system_fix.data(), system_fix.size(), zoom.data(),
                   zoom.size(), 0) != 0)
        std::abort();
    vreg_reset();
    std::mt19937 generator(3);
    for (int j = 0; j < SPRITES_PER_LINE_SCAN; j++) {
        bool on_screen = j < SPRITES_PER_LINE_MAX;
        bool chained = on_screen && j % 4 != 0;
        vram[0x8000 + j] = (uint16_t)(0x0F00 | (j % 8 == 0 ? 0xC0 : 0xFF));  // some vertically shrunk
        vram[0x8200 + j] = on_screen ? (uint16_t)((chained ? 0x40 : 0) | ((512 - j) & 511) << 7 | 32)
                                     : (uint16_t)((512 - 300) << 7 | 1);
        vram[0x8400 + j] = (uint16_t)(((j / 4) * 13 % 300) << 7);
        for (int s = 0; s < 32; s++) {
            vram[j * 64 + 2 * s] = (uint16_t)generator();
            vram[j * 64 + 2 * s + 1] = (uint16_t)(generator() & 0xFF03);
        }
    }
    for (int i = 0; i < 40 * 32; i++) vram[0x7000 + i] = (uint16_t)generator();
    video_set_fix_source(1);
    for (int i = 0; i < PALETTE_ENTRIES; i++) palette_write(0x400000 + 2 * i, (uint16_t)generator());
}

void BM_render_frame(benchmark::State& state) {
    build_busy_screen();
    for (auto _ : state) {
        for (int line = 0; line < SCREEN_HEIGHT; line++) video_render_line(line, frame_buffer[line]);
        benchmark::DoNotOptimize(frame_buffer);
        benchmark::ClobberMemory();
    }
    state.counters["frames_per_second"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
    video_free();
}
BENCHMARK(BM_render_frame)->Unit(benchmark::kMicrosecond);

void BM_decode_full_sprite_region(benchmark::State& state) {
    std::vector<uint8_t> region = random_bytes(FULL_SPRITE_REGION, 4);
    for (auto _ : state) {
        uint32_t mask = video_decode_sprite_tiles(region.data(), region.size());
        benchmark::DoNotOptimize(mask);
        benchmark::DoNotOptimize(sprite_tiles);
        state.PauseTiming();
        video_free();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_decode_full_sprite_region)->Unit(benchmark::kMillisecond);

}  // namespace
