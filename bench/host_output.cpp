// The host's per-frame and per-screenshot output work: a PNG screenshot of
// the 320 x 224 picture, the CRC-32 behind its chunks, and one frame's sound
// appended to the WAV file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "host/host.h"
#include "host/host_internal.h"

// Times the file write as well as the encoding. Every iteration overwrites the same file, which is
// removed after the loop.
static void BM_PngWrite320x224(benchmark::State& state) {
    std::vector<uint32_t> pixels(HOST_FRAME_PIXELS);
    // The multiplier scatters the colours so that neighbouring pixels differ, and the OR forces
    // the top byte: pixel 1 becomes 0xFF9E3779.
    for (size_t i = 0; i < pixels.size(); i++) pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    // The process id keeps simultaneous runs off each other's file.
    std::string path = "/tmp/quorvel-bench-" + std::to_string(getpid()) + ".png";
    for (auto _ : state) benchmark::DoNotOptimize(png_write(path.c_str(), pixels.data(), 320, 224));
    remove(path.c_str());
    // The size is a constant, not measured from the file, so it must follow any change to the
    // picture or the encoding.
    state.SetBytesProcessed(int64_t(state.iterations()) * 215347);
}
BENCHMARK(BM_PngWrite320x224)->Unit(benchmark::kMicrosecond);

static void BM_Crc32ScreenshotData(benchmark::State& state) {
    std::vector<uint8_t> data(215290, 0x5A);
    for (auto _ : state) benchmark::DoNotOptimize(crc32_update(0, data.data(), data.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
BENCHMARK(BM_Crc32ScreenshotData)->Unit(benchmark::kMicrosecond);

static void BM_WavAppendOneFrame(benchmark::State& state) {
    host_front_reset();
    host_init("bench", 1, 0, 1, nullptr);
    // Writing to /dev/null keeps disk speed and file growth out of the figure.
    if (wav_open("/dev/null") != 0) {
        state.SkipWithError("cannot open /dev/null");
        return;
    }
    // 939 stereo pairs stored flat; the cast below views them as [939][2], which is 939 * 4 =
    // 3,756 bytes per call.
    std::vector<int16_t> samples(939 * 2, 1234);
    for (auto _ : state) host_output_audio(reinterpret_cast<const int16_t(*)[2]>(samples.data()), 939);
    host_shutdown();
    state.SetBytesProcessed(int64_t(state.iterations()) * 939 * 4);
}
BENCHMARK(BM_WavAppendOneFrame);
