// Writes the two sample ROMs of the sound test set:
//   v1: 64 KB, the ADPCM-A sample in its first 10 blocks of 256 bytes;
//   v2: the ADPCM-B sample, 11 blocks, at sample address 0x10000 (block
//       0x100), just past the end of v1.
// Each sample is two tones one after the other, so that an end-to-end test
// can tell from the sound that the right bytes played, in order, to the end.
// m1.s holds the same layout.
#include <cmath>
#include <cstdio>
#include <vector>

#include "sound/ym2610/adpcm_encode.h"

constexpr double CHIP_CLOCK = 8000000.0;
constexpr double ADPCM_A_RATE = CHIP_CLOCK / 432.0;                 // 18,518.5 Hz
constexpr double ADPCM_B_RATE = CHIP_CLOCK / 144.0 * 0x5555 / 65536.0;  // delta-N $5555
constexpr double AMPLITUDE = 16000.0;
constexpr size_t V1_SIZE = 65536;
constexpr size_t ADPCM_A_BLOCKS = 10;
constexpr size_t ADPCM_B_BLOCKS = 11;
constexpr double ADPCM_A_TONES[2] = {600.0, 1500.0};
constexpr double ADPCM_B_TONES[2] = {900.0, 2000.0};

// Two sine tones, each for half of the samples (two samples per byte).
static std::vector<int16_t> two_tones(size_t blocks, double rate, const double tones[2]) {
    size_t count = blocks * ADPCM_BLOCK_BYTES * 2;
    std::vector<int16_t> pcm(count);
    for (size_t i = 0; i < count; i++) {
        double frequency = i < count / 2 ? tones[0] : tones[1];
        pcm[i] = (int16_t)std::lround(AMPLITUDE * std::sin(2.0 * M_PI * frequency * (double)i / rate));
    }
    return pcm;
}

static int write_file(const char* path, const std::vector<uint8_t>& bytes) {
    FILE* file = fopen(path, "wb");
    if (!file) {
        fprintf(stderr, "error: cannot write %s\n", path);
        return 1;
    }
    size_t written = fwrite(bytes.data(), 1, bytes.size(), file);
    int closed = fclose(file);
    if (written != bytes.size() || closed != 0) {
        fprintf(stderr, "error: cannot write %s\n", path);
        return 1;
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s V1_FILE V2_FILE\n", argv[0]);
        return 2;
    }
    std::vector<int16_t> a = two_tones(ADPCM_A_BLOCKS, ADPCM_A_RATE, ADPCM_A_TONES);
    std::vector<uint8_t> v1(V1_SIZE, 0);
    adpcm_a_encode(a.data(), a.size(), v1.data());

    std::vector<int16_t> b = two_tones(ADPCM_B_BLOCKS, ADPCM_B_RATE, ADPCM_B_TONES);
    std::vector<uint8_t> v2(ADPCM_B_BLOCKS * ADPCM_BLOCK_BYTES, 0);
    adpcm_b_encode(b.data(), b.size(), v2.data());

    if (write_file(argv[1], v1) || write_file(argv[2], v2)) return 1;
    return 0;
}
