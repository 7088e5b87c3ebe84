// Drives the sound subsystem alone through the sound test set, standing in
// for the 68000: the machine reset, the system ROM's switch to the game's
// sound ROM, and the test game's commands at their vertical blanks (the
// schedule of demo/sound/p1.s). Each frame's pulled samples go to a WAV file,
// which sound_demo.py then checks like the WAV of a whole run.
//
// usage: sound_demo_driver ROM_DIR WAV_FILE
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "exec/cpu.h"
#include "sound/sound_internal.h"

constexpr int FRAMES = 170;
constexpr int64_t VBLANK_CYCLE = 768 * 240 + 574;  // into the frame
constexpr int64_t GAME_ROM_SWITCH_CYCLE = 100;     // the system ROM's first instructions
constexpr uint32_t WAV_RATE = 55555;
constexpr uint64_t FRAMES_PER_PULL = 4096;

struct scheduled_command {
    int vblank;  // counted from 1
    uint8_t command;
};

// The schedule of demo/sound/p1.s.
static const scheduled_command SCHEDULE[] = {
    {4, 0x03},   {10, 0x10}, {30, 0x01},  {35, 0x11},  {55, 0x01},  {60, 0x20},
    {80, 0x01},  {85, 0x30}, {110, 0x40}, {135, 0x12}, {160, 0x01},
};

static std::vector<uint8_t> load(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) {
        fprintf(stderr, "error: cannot open %s\n", path.c_str());
        return bytes;
    }
    uint8_t buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    fclose(file);
    return bytes;
}

static void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; i++) out.push_back((uint8_t)(v >> (8 * i)));
}
static void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back((uint8_t)v);
    out.push_back((uint8_t)(v >> 8));
}

static int write_wav(const char* path, const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out;
    uint32_t data_bytes = (uint32_t)(samples.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    put32(out, 36 + data_bytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 2);  // stereo
    put32(out, WAV_RATE);
    put32(out, WAV_RATE * 4);
    put16(out, 4);
    put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(out, data_bytes);
    for (int16_t s : samples) put16(out, (uint16_t)s);
    FILE* file = fopen(path, "wb");
    if (!file) return 1;
    size_t written = fwrite(out.data(), 1, out.size(), file);
    return (fclose(file) != 0 || written != out.size()) ? 1 : 0;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s ROM_DIR WAV_FILE\n", argv[0]);
        return 2;
    }
    std::string dir = argv[1];
    std::vector<uint8_t> game = load(dir + "/417-m1.m1");
    std::vector<uint8_t> system = load(dir + "/syssnd.bin");
    std::vector<uint8_t> samples[3] = {load(dir + "/417-v1.v1"), load(dir + "/417-v2.v2"),
                                       load(dir + "/417-v3.v3")};
    if (game.empty() || system.empty()) return 1;
    const uint8_t* sample_roms[8] = {samples[0].data(), samples[1].data(), samples[2].data()};
    uint64_t sample_sizes[8] = {samples[0].size(), samples[1].size(), samples[2].size()};

    cpu_state.cycles = 0;
    sound_init(game.data(), game.size(), system.data(), system.size(), sample_roms, sample_sizes, 3);
    sound_select_rom(1);
    sound_reset();
    cpu_state.cycles = GAME_ROM_SWITCH_CYCLE;
    sound_select_rom(0);

    std::vector<int16_t> wav;
    static int16_t pulled[FRAMES_PER_PULL][2];
    size_t next = 0;
    for (int64_t frame = 0; frame < FRAMES; frame++) {
        cpu_state.cycles = frame * CYCLES_PER_FRAME + VBLANK_CYCLE;
        sound_read_reply();
        if (next < sizeof SCHEDULE / sizeof SCHEDULE[0] && SCHEDULE[next].vblank == frame + 1) {
            sound_write_command(SCHEDULE[next].command);
            next++;
        }
        cpu_state.cycles = (frame + 1) * CYCLES_PER_FRAME;
        sound_run_z80();
        uint64_t n = sound_pull_samples(pulled, FRAMES_PER_PULL);
        for (uint64_t i = 0; i < n; i++) {
            wav.push_back(pulled[i][0]);
            wav.push_back(pulled[i][1]);
        }
    }
    if (write_wav(argv[2], wav)) {
        fprintf(stderr, "error: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
