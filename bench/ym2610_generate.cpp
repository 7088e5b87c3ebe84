// Frames per second of the YM2610 model with every unit playing: four FM
// channels (LFO AM and PM on), three SSG channels (tones, noise, envelope),
// six ADPCM-A channels and ADPCM-B, asked for one frame per call as the
// sound subsystem does (items/s = frames/s; real time is 55,555 frames/s).
//
// When the build has the reference model (QUORVEL_YMFM_DIR), the same
// register writes and sample memory drive it in a second benchmark beside
// ours, whose counter `ours_over_reference` is the ratio of the two rates.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include <time.h>

#include "sound/ym2610/adpcm_encode.h"
#include "sound/ym2610/ym2610.h"
#ifdef QUORVEL_BENCH_REFERENCE
#include "reference_chip.h"
#endif

namespace {

constexpr uint32_t ENCODED_BYTES = 1u << 22;  // 4 MB of encoded sound ...
constexpr uint32_t ROM_BYTES = 1u << 24;      // ... repeated over the 16 MB sample space

// The sample memory both chips read.
const std::vector<uint8_t>& sample_rom() {
    static const std::vector<uint8_t> rom = [] {
        std::vector<int16_t> pcm(ENCODED_BYTES * 2);
        uint32_t noise = 1;
        for (size_t i = 0; i < pcm.size(); i++) {
            noise = noise * 1103515245u + 12345u;
            double tone =
                9000 * std::sin(static_cast<double>(i) * 0.07) + 5000 * std::sin(static_cast<double>(i) * 0.31);
            pcm[i] = static_cast<int16_t>(tone + static_cast<int32_t>((noise >> 16) & 0xFFF) - 2048);
        }
        std::vector<uint8_t> bytes(ROM_BYTES);
        adpcm_a_encode(pcm.data(), pcm.size(), bytes.data());
        for (uint32_t copy = ENCODED_BYTES; copy < ROM_BYTES; copy += ENCODED_BYTES)
            std::copy(bytes.begin(), bytes.begin() + ENCODED_BYTES, bytes.begin() + copy);
        return bytes;
    }();
    return rom;
}

struct bench_interface : ym_interface {
    const std::vector<uint8_t>* rom = &sample_rom();
    uint8_t ym_external_read(uint32_t, uint32_t address) override {
        return address < ROM_BYTES ? (*rom)[address] : 0;
    }
};

// Either chip, written through its ports.
template <typename Chip>
void write(Chip& chip, int bank, uint8_t reg, uint8_t data) {
    chip.write(bank ? 2 : 0, reg);
    chip.write(bank ? 3 : 1, data);
}

template <typename Chip>
void start_everything(Chip& chip) {
    // FM: channels 1-4 with algorithms 0, 4, 5 and 7, feedback, LFO AM and PM.
    write(chip, 0, 0x22, 0x08 | 3);
    const uint8_t algorithms[4] = {0x28, 0x24, 0x35, 0x07};
    const uint8_t fnum_high[4] = {0x22, 0x1A, 0x23, 0x2B};
    for (int c = 0; c < 4; c++) {
        int bank = c / 2;
        uint8_t ch = static_cast<uint8_t>(1 + (c & 1));
        for (uint8_t slot = 0; slot < 16; slot += 4) {
            write(chip, bank, static_cast<uint8_t>(0x30 + slot + ch), static_cast<uint8_t>(0x11 + slot / 4));
            write(chip, bank, static_cast<uint8_t>(0x40 + slot + ch), static_cast<uint8_t>(0x08 + slot));
            write(chip, bank, static_cast<uint8_t>(0x50 + slot + ch), 0x5F);
            write(chip, bank, static_cast<uint8_t>(0x60 + slot + ch), 0x85);
            write(chip, bank, static_cast<uint8_t>(0x70 + slot + ch), 0x00);
            write(chip, bank, static_cast<uint8_t>(0x80 + slot + ch), 0x37);
        }
        write(chip, bank, static_cast<uint8_t>(0xB0 + ch), algorithms[c]);
        write(chip, bank, static_cast<uint8_t>(0xB4 + ch), 0xF3);
        write(chip, bank, static_cast<uint8_t>(0xA4 + ch), fnum_high[c]);
        write(chip, bank, static_cast<uint8_t>(0xA0 + ch), 0x6A);
        write(chip, 0, 0x28, static_cast<uint8_t>(0xF0 | (c < 2 ? 1 + c : 3 + c)));
    }
    // SSG: tones on A and B, tone and noise on C, B on the envelope.
    const uint8_t ssg[][2] = {{0x00, 0x1C}, {0x01, 0x01}, {0x02, 0xBE}, {0x04, 0x5F}, {0x06, 0x0A},
                              {0x07, 0x18}, {0x08, 0x0C}, {0x09, 0x10}, {0x0A, 0x0A}, {0x0B, 0xC8},
                              {0x0C, 0x00}, {0x0D, 0x0E}};
    for (const auto& r : ssg) write(chip, 0, r[0], r[1]);
    // ADPCM-A: six channels over the whole sample space.
    write(chip, 1, 0x01, 0x3F);
    for (uint8_t c = 0; c < 6; c++) {
        write(chip, 1, static_cast<uint8_t>(0x08 + c), static_cast<uint8_t>(0xC0 | (0x1F - c)));
        write(chip, 1, static_cast<uint8_t>(0x10 + c), static_cast<uint8_t>(c * 0x20));
        write(chip, 1, static_cast<uint8_t>(0x18 + c), 0x00);
        write(chip, 1, static_cast<uint8_t>(0x20 + c), 0xFF);
        write(chip, 1, static_cast<uint8_t>(0x28 + c), 0xFF);
    }
    write(chip, 1, 0x00, 0x3F);
    // ADPCM-B: repeating at about 20 kHz.
    const uint8_t adpcm_b[][2] = {{0x11, 0xC0}, {0x12, 0x00}, {0x13, 0x10}, {0x14, 0xFF}, {0x15, 0x1F},
                                  {0x19, 0x00}, {0x1A, 0x60}, {0x1B, 0xC0}, {0x10, 0x90}};
    for (const auto& r : adpcm_b) write(chip, 0, r[0], r[1]);
}

// Keeps the ADPCM-A channels playing however long a run lasts.
constexpr uint32_t RESTART_FRAMES = 1u << 24;

// Our model's frames per second in the last run, for the reference's ratio.
double our_frames_per_second = 0;

// The ratio is taken over this thread's CPU time, so that a busy machine
// that takes the processor away from one run more than the other does not
// move it.
double thread_cpu_seconds() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double seconds_since(double start) { return thread_cpu_seconds() - start; }

void BM_GenerateEverythingPlaying(benchmark::State& state) {
    bench_interface intf;
    ym2610 chip(intf);
    chip.reset();
    chip.set_fidelity(2);
    start_everything(chip);
    ym2610::output out;
    uint32_t frames = 0;
    double start = thread_cpu_seconds();
    for (auto _ : state) {
        chip.generate(&out, 1);
        benchmark::DoNotOptimize(out);
        if (++frames == RESTART_FRAMES) {
            frames = 0;
            write(chip, 1, 0x00, 0x3F);
        }
    }
    our_frames_per_second = static_cast<double>(state.iterations()) / seconds_since(start);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GenerateEverythingPlaying)->MinTime(2.0);

#ifdef QUORVEL_BENCH_REFERENCE
// The reference model on the same writes and samples, one frame per call.
void BM_ReferenceEverythingPlaying(benchmark::State& state) {
    reference_chip* chip = reference_chip_create(&sample_rom());
    struct port_writer {
        reference_chip* chip;
        void write(uint32_t offset, uint8_t value) { reference_chip_write(chip, offset, value); }
    } ports{chip};
    start_everything(ports);
    int32_t out[3];
    uint32_t frames = 0;
    double start = thread_cpu_seconds();
    for (auto _ : state) {
        reference_chip_generate(chip, out);
        benchmark::DoNotOptimize(out);
        if (++frames == RESTART_FRAMES) {
            frames = 0;
            write(ports, 1, 0x00, 0x3F);
        }
    }
    double reference_frames_per_second = static_cast<double>(state.iterations()) / seconds_since(start);
    reference_chip_destroy(chip);
    state.SetItemsProcessed(state.iterations());
    if (our_frames_per_second > 0) state.counters["ours_over_reference"] = our_frames_per_second / reference_frames_per_second;
}
BENCHMARK(BM_ReferenceEverythingPlaying)->MinTime(2.0);
#endif

void BM_GenerateSilentChip(benchmark::State& state) {
    bench_interface intf;
    std::vector<uint8_t> silence(ROM_BYTES, 0);
    intf.rom = &silence;
    ym2610 chip(intf);
    chip.reset();
    ym2610::output out;
    for (auto _ : state) {
        chip.generate(&out, 1);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GenerateSilentChip);

} // namespace
