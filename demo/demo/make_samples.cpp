// Synthesises the demo set's sounds and writes its sample ROMs, all made here
// from waveforms: nothing recorded.
//
//   make_samples V1_OUT V2_OUT INCLUDE_OUT
//
// V1 holds the ADPCM-A effects, each starting on a 256-byte block; V2 the
// ADPCM-B drum loop (one bar of the tune), in the same sample address space
// right after V1. INCLUDE_OUT is a Z80 include with the first and last block
// of every sample (SAMPLE_<NAME>_START, SAMPLE_<NAME>_END), which the sound
// program assembles against, so the two never disagree.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "sound/ym2610/adpcm_encode.h"

constexpr double CHIP_CLOCK = 8000000.0;
constexpr double ADPCM_A_RATE = CHIP_CLOCK / 432.0;                    // 18,518.5 Hz
constexpr double ADPCM_B_RATE = CHIP_CLOCK / 144.0 * 0x5555 / 65536.0;  // delta-N $5555, the same
constexpr double PI = 3.14159265358979323846;
constexpr double FULL = 32767.0;
// The tune: a step (a sixteenth note at 120 beats a minute) is two timer B periods of the sound
// program, (256 - 39) x 1,152 T-states each at 4 MHz: 0.124992 s.
constexpr double STEP_SECONDS = 2.0 * (256 - 39) * 1152 / 4000000.0;
constexpr int STEPS_PER_BAR = 16;

typedef std::vector<double> wave;  // samples in -1..1

static uint32_t noise_state = 0x1234567u;

static double noise() {
    noise_state = noise_state * 1664525u + 1013904223u;
    return (double)(noise_state >> 8) / (double)(1u << 23) - 1.0;
}

static size_t count_for(double seconds, double rate) { return (size_t)(seconds * rate); }

// --- the effects (ADPCM-A) ---

// Two tones, a short low one and a long high one: a coin dropping in.
static wave coin() {
    wave w(count_for(0.35, ADPCM_A_RATE));
    double phase = 0;
    for (size_t i = 0; i < w.size(); i++) {
        double t = i / ADPCM_A_RATE;
        double f = t < 0.07 ? 1318.5 : 2637.0;
        phase += 2 * PI * f / ADPCM_A_RATE;
        double envelope = t < 0.07 ? 1.0 : std::exp(-(t - 0.07) * 9.0);
        w[i] = 0.8 * envelope * (std::sin(phase) + 0.25 * std::sin(3 * phase));
    }
    return w;
}

// A triangle wave sweeping up: the game starts.
static wave start() {
    wave w(count_for(0.45, ADPCM_A_RATE));
    double phase = 0;
    for (size_t i = 0; i < w.size(); i++) {
        double t = i / ADPCM_A_RATE;
        double f = 400.0 * std::pow(4.0, t / 0.45);
        phase += f / ADPCM_A_RATE;
        double triangle = 4.0 * std::fabs(phase - std::floor(phase + 0.5)) - 1.0;
        w[i] = 0.8 * triangle * std::min(1.0, (0.45 - t) * 20.0);
    }
    return w;
}

// A falling sine with a burst of noise at its start: a punch.
static wave punch() {
    wave w(count_for(0.22, ADPCM_A_RATE));
    double phase = 0;
    for (size_t i = 0; i < w.size(); i++) {
        double t = i / ADPCM_A_RATE;
        phase += 2 * PI * (50.0 + 130.0 * std::exp(-t * 25.0)) / ADPCM_A_RATE;
        double burst = t < 0.03 ? noise() * (1.0 - t / 0.03) : 0.0;
        w[i] = 0.9 * std::exp(-t * 12.0) * std::sin(phase) + 0.5 * burst;
    }
    return w;
}

// Noise through a low-pass filter whose cut-off rises and falls: a whoosh.
static wave whoosh() {
    wave w(count_for(0.35, ADPCM_A_RATE));
    double low = 0;
    for (size_t i = 0; i < w.size(); i++) {
        double t = i / ADPCM_A_RATE;
        double shape = std::sin(PI * t / 0.35);
        double k = 0.02 + 0.3 * shape;
        low += k * (noise() - low);
        w[i] = 1.6 * shape * low;
    }
    return w;
}

// Two decaying sines a major third apart: a chime.
static wave chime() {
    wave w(count_for(0.5, ADPCM_A_RATE));
    for (size_t i = 0; i < w.size(); i++) {
        double t = i / ADPCM_A_RATE;
        w[i] = 0.45 * std::exp(-t * 6.0) * (std::sin(2 * PI * 1760.0 * t) + std::sin(2 * PI * 2217.5 * t));
    }
    return w;
}

// A square wave diving in pitch: a zap.
static wave zap() {
    wave w(count_for(0.22, ADPCM_A_RATE));
    double phase = 0;
    for (size_t i = 0; i < w.size(); i++) {
        double t = i / ADPCM_A_RATE;
        phase += (300.0 + 2100.0 * std::exp(-t * 14.0)) / ADPCM_A_RATE;
        double square = phase - std::floor(phase) < 0.5 ? 1.0 : -1.0;
        w[i] = 0.55 * square * (1.0 - t / 0.22);
    }
    return w;
}

// Four rising notes of a major chord: a gem picked up.
static wave pickup() {
    const double notes[4] = {1046.5, 1318.5, 1568.0, 2093.0};
    wave w(count_for(0.26, ADPCM_A_RATE));
    for (size_t i = 0; i < w.size(); i++) {
        double t = i / ADPCM_A_RATE;
        int n = std::min(3, (int)(t / 0.05));
        double local = t - n * 0.05;
        w[i] = 0.8 * std::exp(-local * 8.0) * std::sin(2 * PI * notes[n] * t);
    }
    return w;
}

// --- the drum loop (ADPCM-B) ---

static void add_kick(wave& w, size_t at) {
    double phase = 0;
    for (size_t i = 0; i < count_for(0.25, ADPCM_B_RATE) && at + i < w.size(); i++) {
        double t = i / ADPCM_B_RATE;
        phase += 2 * PI * (45.0 + 110.0 * std::exp(-t * 30.0)) / ADPCM_B_RATE;
        w[at + i] += 0.75 * std::exp(-t * 10.0) * std::sin(phase);
    }
}

static void add_snare(wave& w, size_t at) {
    for (size_t i = 0; i < count_for(0.18, ADPCM_B_RATE) && at + i < w.size(); i++) {
        double t = i / ADPCM_B_RATE;
        w[at + i] += std::exp(-t * 22.0) * (0.35 * noise() + 0.25 * std::sin(2 * PI * 190.0 * t));
    }
}

static void add_hat(wave& w, size_t at) {
    double previous = 0;
    for (size_t i = 0; i < count_for(0.04, ADPCM_B_RATE) && at + i < w.size(); i++) {
        double t = i / ADPCM_B_RATE;
        double n = noise();
        w[at + i] += 0.18 * std::exp(-t * 90.0) * (n - previous);  // a difference: only the hiss
        previous = n;
    }
}

// One bar: kicks on steps 0, 6 and 10, snares on 4 and 12, hats on the even
// steps; it ends a little before the bar, so each bar starts it afresh.
static wave drum_loop() {
    wave w(count_for(STEP_SECONDS * STEPS_PER_BAR - 0.02, ADPCM_B_RATE));
    for (int step = 0; step < STEPS_PER_BAR; step++) {
        size_t at = count_for(step * STEP_SECONDS, ADPCM_B_RATE);
        if (step == 0 || step == 6 || step == 10) add_kick(w, at);
        if (step == 4 || step == 12) add_snare(w, at);
        if (step % 2 == 0) add_hat(w, at);
    }
    return w;
}

// --- packing ---

static std::vector<int16_t> to_pcm(const wave& w) {
    std::vector<int16_t> pcm(w.size());
    for (size_t i = 0; i < w.size(); i++) {
        double v = std::fmax(-1.0, std::fmin(1.0, w[i]));
        pcm[i] = (int16_t)std::lround(v * FULL);
    }
    return pcm;
}

// Appends the encoded sample on whole blocks; returns its first block.
static size_t append_sample(std::vector<uint8_t>& rom, const wave& w, bool adpcm_b) {
    std::vector<int16_t> pcm = to_pcm(w);
    size_t samples_per_block = ADPCM_BLOCK_BYTES * 2;
    pcm.resize((pcm.size() + samples_per_block - 1) / samples_per_block * samples_per_block, 0);
    size_t first = rom.size();
    rom.resize(first + pcm.size() / 2);
    if (adpcm_b)
        adpcm_b_encode(pcm.data(), pcm.size(), rom.data() + first);
    else
        adpcm_a_encode(pcm.data(), pcm.size(), rom.data() + first);
    return first / ADPCM_BLOCK_BYTES;
}

static int write_file(const char* path, const void* data, size_t size) {
    FILE* file = std::fopen(path, "wb");
    if (!file) {
        std::fprintf(stderr, "error: cannot write %s\n", path);
        return 1;
    }
    bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
    ok = std::fclose(file) == 0 && ok;
    if (!ok) std::fprintf(stderr, "error: cannot write %s\n", path);
    return ok ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s V1_OUT V2_OUT INCLUDE_OUT\n", argv[0]);
        return 2;
    }
    struct named {
        const char* name;
        wave samples;
    };
    // The order is that of the sound program's effect commands.
    const named effects[] = {{"COIN", coin()},   {"START", start()}, {"PUNCH", punch()}, {"WHOOSH", whoosh()},
                             {"CHIME", chime()}, {"ZAP", zap()},     {"PICKUP", pickup()}};
    std::vector<uint8_t> v1, v2;
    std::string include = "; Made by make_samples: first and last 256-byte block of each sample.\n";
    char line[128];
    for (const named& effect : effects) {
        size_t first = append_sample(v1, effect.samples, false);
        size_t last = v1.size() / ADPCM_BLOCK_BYTES - 1;
        std::snprintf(line, sizeof line, "        .equ    SAMPLE_%s_START, 0x%04zX\n        .equ    SAMPLE_%s_END, 0x%04zX\n",
                      effect.name, first, effect.name, last);
        include += line;
    }
    size_t v1_blocks = v1.size() / ADPCM_BLOCK_BYTES;
    size_t first = v1_blocks + append_sample(v2, drum_loop(), true);
    size_t last = v1_blocks + v2.size() / ADPCM_BLOCK_BYTES - 1;
    std::snprintf(line, sizeof line, "        .equ    SAMPLE_DRUMS_START, 0x%04zX\n        .equ    SAMPLE_DRUMS_END, 0x%04zX\n",
                  first, last);
    include += line;
    if (write_file(argv[1], v1.data(), v1.size()) || write_file(argv[2], v2.data(), v2.size()) ||
        write_file(argv[3], include.data(), include.size()))
        return 1;
    return 0;
}
