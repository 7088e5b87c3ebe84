// Register scripts for the two ADPCM units.
#include "differential.h"

namespace {

const ym_sample_block& block_named(const char* what) {
    for (const ym_sample_block& b : ym_sample_blocks())
        if (std::string(b.what) == what) return b;
    return ym_sample_blocks().front();
}

// ADPCM-A channel 1 plays the tone once, at full level, both sides.
ym_script adpcm_a_tone() {
    const ym_sample_block& b = block_named("A tone");
    ym_script_builder s("adpcm_a_tone");
    s.rom(ym_sample_rom());
    uint16_t end = static_cast<uint16_t>(b.first_block + b.blocks - 1);
    s.w1(0x01, 0x3F).w1(0x08, 0xDF);
    s.w1(0x10, static_cast<uint8_t>(b.first_block)).w1(0x18, static_cast<uint8_t>(b.first_block >> 8));
    s.w1(0x20, static_cast<uint8_t>(end)).w1(0x28, static_cast<uint8_t>(end >> 8));
    s.w1(0x00, 0x01);
    return s.done(30000);
}

// ADPCM-B plays the tone in repeat mode for a while, then stops.
ym_script adpcm_b_tone_repeat() {
    const ym_sample_block& b = block_named("B tone");
    ym_script_builder s("adpcm_b_tone_repeat");
    s.rom(ym_sample_rom());
    uint16_t end = static_cast<uint16_t>(b.first_block + b.blocks - 1);
    s.w0(0x11, 0xC0).w0(0x12, static_cast<uint8_t>(b.first_block)).w0(0x13, static_cast<uint8_t>(b.first_block >> 8));
    s.w0(0x14, static_cast<uint8_t>(end)).w0(0x15, static_cast<uint8_t>(end >> 8));
    s.w0(0x19, 0x00).w0(0x1A, 0x60).w0(0x1B, 0xFF).w0(0x10, 0x90);
    s.wait(40000).w0(0x10, 0x01).w0(0x10, 0x00);
    return s.done(2000);
}

} // namespace

std::vector<ym_script> ym_adpcm_scripts() { return {adpcm_a_tone(), adpcm_b_tone_repeat()}; }
