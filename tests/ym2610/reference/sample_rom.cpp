// Sample memory shared by the ADPCM scripts and the random streams.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "differential.h"
#include "sound/ym2610/adpcm_encode.h"

namespace {

// Eight encoded signals of 16 blocks and one random area of 64 make 192 blocks in all.
constexpr uint16_t SIGNAL_BLOCKS = 16;
constexpr uint16_t RANDOM_BLOCKS = 64;

enum class signal_kind { silence, tone, square, noise };

std::vector<int16_t> make_signal(signal_kind kind, size_t count) {
    std::vector<int16_t> pcm(count, 0);
    uint32_t seed = 12345;
    for (size_t i = 0; i < count; i++) {
        double t = static_cast<double>(i);
        switch (kind) {
        case signal_kind::silence:
            break;
        case signal_kind::tone:
            // The two peaks add up to at most 26000, which fits 16 bits without clipping.
            pcm[i] = static_cast<int16_t>(20000 * std::sin(t * 0.2) + 6000 * std::sin(t * 0.023));
            break;
        case signal_kind::square: // full scale, the hardest case for the coder
            // Samples 0-39 are low and 40-79 high, a period of 80 samples.
            pcm[i] = (i / 40) % 2 ? 32767 : -32768;
            break;
        case signal_kind::noise:
            seed = seed * 1103515245u + 12345u;
            // The upper half is used because the low bits of such a generator repeat after short
            // periods.
            pcm[i] = static_cast<int16_t>(seed >> 16);
            break;
        }
    }
    return pcm;
}

struct sample_memory {
    std::vector<uint8_t> rom;
    std::vector<ym_sample_block> blocks;
};

void add_encoded(sample_memory& m, const char* what, signal_kind kind, bool adpcm_b) {
    // Exact only while the memory holds whole blocks, so anything added must be a multiple of the
    // block size.
    uint16_t first = static_cast<uint16_t>(m.rom.size() / ADPCM_BLOCK_BYTES);
    size_t bytes = static_cast<size_t>(SIGNAL_BLOCKS) * ADPCM_BLOCK_BYTES;
    // Each byte holds two 4-bit codes, hence two samples per byte.
    std::vector<int16_t> pcm = make_signal(kind, bytes * 2);
    m.rom.resize(m.rom.size() + bytes);
    // Taken after the resize, which may move the storage.
    uint8_t* out = m.rom.data() + m.rom.size() - bytes;
    if (adpcm_b)
        adpcm_b_encode(pcm.data(), pcm.size(), out);
    else
        adpcm_a_encode(pcm.data(), pcm.size(), out);
    // Only the name's pointer is kept, so it must be a literal or live as long as the memory.
    m.blocks.push_back({what, first, SIGNAL_BLOCKS, adpcm_b});
}

void add_random(sample_memory& m) {
    uint16_t first = static_cast<uint16_t>(m.rom.size() / ADPCM_BLOCK_BYTES);
    uint32_t seed = 0xC0FFEE;
    for (size_t i = 0; i < static_cast<size_t>(RANDOM_BLOCKS) * ADPCM_BLOCK_BYTES; i++) {
        seed = seed * 1664525u + 1013904223u;
        m.rom.push_back(static_cast<uint8_t>(seed >> 24));
    }
    m.blocks.push_back({"random bytes", first, RANDOM_BLOCKS, false});
}

const sample_memory& memory() {
    // Built on the first call and kept until exit, so the references handed out stay valid and
    // callers need no set-up order.
    static const sample_memory m = [] {
        sample_memory s;
        const signal_kind kinds[] = {signal_kind::silence, signal_kind::tone, signal_kind::square, signal_kind::noise};
        const char* names_a[] = {"A silence", "A tone", "A square", "A noise"};
        const char* names_b[] = {"B silence", "B tone", "B square", "B noise"};
        // The order fixes the block numbers: ADPCM-A signals start at 0, 16, 32 and 48, ADPCM-B
        // ones at 64, 80, 96 and 112, and the random bytes at 128.
        for (int i = 0; i < 4; i++) add_encoded(s, names_a[i], kinds[i], false);
        for (int i = 0; i < 4; i++) add_encoded(s, names_b[i], kinds[i], true);
        add_random(s);
        return s;
    }();
    return m;
}

} // namespace

const std::vector<uint8_t>& ym_sample_rom() { return memory().rom; }
const std::vector<ym_sample_block>& ym_sample_blocks() { return memory().blocks; }

const ym_sample_block& ym_sample_named(const char* what) {
    for (const ym_sample_block& b : ym_sample_blocks())
        if (std::strcmp(b.what, what) == 0) return b;
    // An unknown name gives "A silence", the first block added; the list is never empty here.
    return ym_sample_blocks().front();
}
