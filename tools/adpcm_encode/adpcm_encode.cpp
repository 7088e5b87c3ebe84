// quorvel_adpcm_encode: turns raw 16-bit PCM into YM2610 sample data for our
// own sample ROMs.
//
//   quorvel_adpcm_encode a|b <input.raw> <output.bin>
//
// The input is signed 16-bit little-endian mono PCM at the unit's rate
// (ADPCM-A: chip clock / 432, 18,519 Hz at 8 MHz; ADPCM-B: whatever delta-N
// will play it at). The output is padded with silence to whole 256-byte
// blocks, the unit of the chip's start and end addresses.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "sound/ym2610/adpcm_encode.h"

static int usage() {
    std::fprintf(stderr, "usage: quorvel_adpcm_encode a|b <input.raw> <output.bin>\n");
    return 2;
}

static bool read_samples(const char* path, std::vector<int16_t>& samples) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
    bool ok = !std::ferror(file);
    std::fclose(file);
    samples.resize(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); i++)
        samples[i] = static_cast<int16_t>(static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
    return ok;
}

int main(int argc, char** argv) {
    if (argc != 4 || (std::strcmp(argv[1], "a") != 0 && std::strcmp(argv[1], "b") != 0)) return usage();
    bool adpcm_b = argv[1][0] == 'b';
    std::vector<int16_t> samples;
    if (!read_samples(argv[2], samples)) {
        std::fprintf(stderr, "error: cannot read %s\n", argv[2]);
        return 1;
    }
    // Two samples a byte; silence up to the end of the last block.
    size_t per_block = ADPCM_BLOCK_BYTES * 2;
    size_t blocks = (samples.size() + per_block - 1) / per_block;
    if (blocks == 0) blocks = 1;
    samples.resize(blocks * per_block, 0);
    std::vector<uint8_t> data(blocks * ADPCM_BLOCK_BYTES);
    if (adpcm_b)
        adpcm_b_encode(samples.data(), samples.size(), data.data());
    else
        adpcm_a_encode(samples.data(), samples.size(), data.data());
    FILE* file = std::fopen(argv[3], "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "error: cannot write %s\n", argv[3]);
        return 1;
    }
    bool ok = std::fwrite(data.data(), 1, data.size(), file) == data.size();
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        std::fprintf(stderr, "error: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
