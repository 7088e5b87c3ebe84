// Throughput of sample generation as the system runs it: every channel of the
// chip playing (4 FM, 3 SSG, 6 ADPCM-A, ADPCM-B), frames made through
// ym_generate_mix into the sample ring in batches of one video frame's worth.
// Real time needs 55,555 frames per second; the target is 100 times that.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "exec/cpu.h"
#include "sound/sound_internal.h"
#include "sound/ym2610/ym2610.h"

namespace {

constexpr uint64_t FRAMES_PER_VIDEO_FRAME = 939;
constexpr size_t SAMPLE_ROM_SIZE = 16 << 20;  // the whole ADPCM address space

std::vector<uint8_t> sample_rom;
std::vector<uint8_t> sound_program(0x20000, 0x76);  // HALT: the Z80 is not run here

// Register writes go either through the Z80's ports (the system's path) or
// straight to a bare model (for the model's own figure).
using register_writer = void (*)(int bank, uint8_t reg, uint8_t value);
register_writer chip;

void write_through_ports(int bank, uint8_t reg, uint8_t value) {
    snd_port_out(&sound_cpu, (uint8_t)(4 + 2 * bank), reg);
    snd_port_out(&sound_cpu, (uint8_t)(5 + 2 * bank), value);
}

void make_sample_rom() {
    if (!sample_rom.empty()) return;
    sample_rom.resize(SAMPLE_ROM_SIZE);
    uint32_t seed = 12345;
    for (uint8_t& byte : sample_rom) {
        seed = seed * 1664525u + 1013904223u;
        byte = (uint8_t)(seed >> 24);
    }
}

// Four operators sounding on every FM channel (algorithm 4: two carriers with
// a modulator each), keyed on at different pitches.
void start_fm() {
    const int offsets[2] = {1, 2};
    for (int bank = 0; bank < 2; bank++) {
        for (int c : offsets) {
            for (int op = 0; op < 4; op++) {
                int slot = c + 4 * op;
                chip(bank, (uint8_t)(0x30 + slot), (uint8_t)(0x01 + op));  // multiple
                chip(bank, (uint8_t)(0x40 + slot), (uint8_t)(op * 8));     // total level
                chip(bank, (uint8_t)(0x50 + slot), 0x1F);                  // attack
                chip(bank, (uint8_t)(0x60 + slot), 0x02);                  // first decay
                chip(bank, (uint8_t)(0x70 + slot), 0x01);                  // second decay
                chip(bank, (uint8_t)(0x80 + slot), 0x24);                  // sustain, release
            }
            chip(bank, (uint8_t)(0xB0 + c), 0x34);  // feedback 6, algorithm 4
            chip(bank, (uint8_t)(0xB4 + c), 0xC0);  // both sides
            chip(bank, (uint8_t)(0xA4 + c), (uint8_t)(0x20 | (bank * 2 + c)));
            chip(bank, (uint8_t)(0xA0 + c), (uint8_t)(0x40 + 37 * c));
        }
    }
    for (uint8_t key : {0xF1, 0xF2, 0xF5, 0xF6}) chip(0, 0x28, key);
}

void start_ssg() {
    chip(0, 0x00, 0x7D);  // tone periods
    chip(0, 0x02, 0x53);
    chip(0, 0x04, 0x3E);
    chip(0, 0x06, 0x10);  // noise period
    chip(0, 0x07, 0x30);  // tones on all three, noise on A and B
    chip(0, 0x08, 0x0F);
    chip(0, 0x09, 0x0C);
    chip(0, 0x0A, 0x0A);
}

// Every ADPCM-A channel over most of the address space (about half an hour
// of chip time each), and ADPCM-B on repeat.
void start_adpcm() {
    chip(1, 0x01, 0x3F);
    for (int ch = 0; ch < 6; ch++) {
        uint16_t first = (uint16_t)(ch * 0x0800);
        chip(1, (uint8_t)(0x08 + ch), 0xDF);
        chip(1, (uint8_t)(0x10 + ch), (uint8_t)first);
        chip(1, (uint8_t)(0x18 + ch), (uint8_t)(first >> 8));
        chip(1, (uint8_t)(0x20 + ch), 0xFF);
        chip(1, (uint8_t)(0x28 + ch), 0xFF);
    }
    chip(1, 0x00, 0x3F);
    chip(0, 0x11, 0xC0);
    chip(0, 0x12, 0x00);
    chip(0, 0x13, 0x00);
    chip(0, 0x14, 0xFF);
    chip(0, 0x15, 0xFF);
    chip(0, 0x19, 0x55);
    chip(0, 0x1A, 0x55);
    chip(0, 0x1B, 0xFF);
    chip(0, 0x10, 0x90);  // start, repeat
}

void start_all_channels(register_writer writer) {
    chip = writer;
    start_fm();
    start_ssg();
    start_adpcm();
}

void BM_GenerateMixAllChannels(benchmark::State& state) {
    make_sample_rom();
    const uint8_t* roms[8] = {sample_rom.data()};
    uint64_t sizes[8] = {sample_rom.size()};
    cpu_state.cycles = 0;
    sound_init(sound_program.data(), sound_program.size(), sound_program.data(),
               sound_program.size(), roms, sizes, 1);
    start_all_channels(write_through_ports);

    uint64_t write = 0;
    for (auto _ : state) {
        ym_generate_mix(&sample_ring.frames[write], FRAMES_PER_VIDEO_FRAME);
        write = (write + FRAMES_PER_VIDEO_FRAME) % (SAMPLE_RING_FRAMES - FRAMES_PER_VIDEO_FRAME);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed((int64_t)(state.iterations() * FRAMES_PER_VIDEO_FRAME));
    // The chip must really be playing: end flags would show channels that stopped.
    state.counters["adpcm_end_flags"] = ym_read(2);
}
BENCHMARK(BM_GenerateMixAllChannels)->Unit(benchmark::kMicrosecond);

// The model alone, same channels, asked for a video frame's worth at once:
// what the mix and the per-frame calls cost on top of it.
class bare_interface : public ym_interface {
public:
    uint8_t ym_external_read(uint32_t, uint32_t address) override {
        return address < sample_rom.size() ? sample_rom[address] : 0;
    }
};
bare_interface bare;
ym2610* bare_model;

void write_bare_model(int bank, uint8_t reg, uint8_t value) {
    bare_model->write((uint32_t)(2 * bank), reg);
    bare_model->write((uint32_t)(2 * bank + 1), value);
}

void BM_ModelAloneAllChannels(benchmark::State& state) {
    make_sample_rom();
    static ym2610 model(bare);
    bare_model = &model;
    model.set_fidelity(2);
    model.reset();
    start_all_channels(write_bare_model);
    static ym2610::output frames[FRAMES_PER_VIDEO_FRAME];
    for (auto _ : state) {
        model.generate(frames, FRAMES_PER_VIDEO_FRAME);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed((int64_t)(state.iterations() * FRAMES_PER_VIDEO_FRAME));
    state.counters["adpcm_end_flags"] = model.read(2);
}
BENCHMARK(BM_ModelAloneAllChannels)->Unit(benchmark::kMicrosecond);

}  // namespace
