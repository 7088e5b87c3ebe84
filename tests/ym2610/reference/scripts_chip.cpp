// Register scripts for the units together: the clamp of the FM and ADPCM sum
// inside the chip, and resets while everything plays (the sound processor's
// reset resets the chip at any frame, whatever phase its dividers are in).
#include <algorithm>
#include <string>

#include "../ym_test_support.h"
#include "differential.h"

namespace {

void channel_reg(ym_script_builder& s, int ch, uint8_t base, uint8_t value) {
    uint8_t reg = static_cast<uint8_t>(base + FM_CHANNELS[ch].offset);
    if (FM_CHANNELS[ch].bank)
        s.w1(reg, value);
    else
        s.w0(reg, value);
}

// Algorithm 7 with all four operators at full level: four summed carriers.
void loud_fm_voice(ym_script_builder& s, int ch, uint8_t fnum_high) {
    for (uint8_t o : FM_OPERATOR_OFFSET) {
        channel_reg(s, ch, static_cast<uint8_t>(0x30 + o), static_cast<uint8_t>(1 + ch));
        channel_reg(s, ch, static_cast<uint8_t>(0x40 + o), 0x00);
        channel_reg(s, ch, static_cast<uint8_t>(0x50 + o), 0x1F);
        channel_reg(s, ch, static_cast<uint8_t>(0x60 + o), 0x00);
        channel_reg(s, ch, static_cast<uint8_t>(0x80 + o), 0x0F);
    }
    channel_reg(s, ch, 0xB0, 0x07);
    channel_reg(s, ch, 0xB4, 0xC0);
    channel_reg(s, ch, 0xA4, fnum_high);
    channel_reg(s, ch, 0xA0, 0x40);
    s.w0(0x28, static_cast<uint8_t>(0xF0 | FM_CHANNELS[ch].key_code));
}

void adpcm_a_play(ym_script_builder& s, uint8_t c, const char* what) {
    const ym_sample_block& b = ym_sample_named(what);
    uint16_t end = static_cast<uint16_t>(b.first_block + b.blocks - 1);
    s.w1(0x01, 0x3F).w1(static_cast<uint8_t>(0x08 + c), 0xDF);
    s.w1(static_cast<uint8_t>(0x10 + c), static_cast<uint8_t>(b.first_block));
    s.w1(static_cast<uint8_t>(0x18 + c), static_cast<uint8_t>(b.first_block >> 8));
    s.w1(static_cast<uint8_t>(0x20 + c), static_cast<uint8_t>(end));
    s.w1(static_cast<uint8_t>(0x28 + c), static_cast<uint8_t>(end >> 8));
    s.w1(0x00, static_cast<uint8_t>(1 << c));
}

void adpcm_b_play(ym_script_builder& s, const char* what) {
    const ym_sample_block& b = ym_sample_named(what);
    uint16_t end = static_cast<uint16_t>(b.first_block + b.blocks - 1);
    s.w0(0x11, 0xC0).w0(0x12, static_cast<uint8_t>(b.first_block)).w0(0x13, static_cast<uint8_t>(b.first_block >> 8));
    s.w0(0x14, static_cast<uint8_t>(end)).w0(0x15, static_cast<uint8_t>(end >> 8));
    s.w0(0x19, 0x00).w0(0x1A, 0x70).w0(0x1B, 0xFF).w0(0x10, 0x90);
}

void ssg_play(ym_script_builder& s) {
    s.w0(0x00, 0x40).w0(0x02, 0x90).w0(0x06, 0x05).w0(0x07, 0x30);
    s.w0(0x08, 0x0F).w0(0x09, 0x10).w0(0x0B, 0x80).w0(0x0D, 0x0E);
}

// Four loud FM channels already pass full scale; ADPCM squares on top.
ym_script fm_and_adpcm_clamp() {
    ym_script_builder s("chip_fm_and_adpcm_clamp");
    s.rom(ym_sample_rom());
    for (int ch = 0; ch < 4; ch++) loud_fm_voice(s, ch, static_cast<uint8_t>(0x12 + ch * 8));
    s.wait(3000);
    for (uint8_t c = 0; c < 6; c++) adpcm_a_play(s, c, "A square");
    s.wait(3000);
    adpcm_b_play(s, "B square");
    return s.done(4000);
}

// Everything plays; resets fall on each phase of the three-frame envelope
// and ADPCM-A clock, and everything starts again after each.
ym_script resets_while_playing() {
    ym_script_builder s("chip_resets_while_playing");
    s.rom(ym_sample_rom());
    for (uint32_t round = 0; round < 4; round++) {
        loud_fm_voice(s, static_cast<int>(round & 3), 0x22);
        ssg_play(s);
        adpcm_a_play(s, static_cast<uint8_t>(round), "A tone");
        adpcm_b_play(s, "B tone");
        s.wait(1000 + round).reset().wait(round + 1);
    }
    return s.done(3000);
}

// The random streams of all units with resets between their writes.
std::vector<ym_script> random_streams_with_resets() {
    std::vector<ym_script> result;
    uint32_t seed = 7;
    for (const ym_script& stream : ym_random_streams()) {
        if (stream.name.rfind("random_everything_", 0) != 0) continue;
        ym_script s = stream;
        s.name = "chip_resets_in_" + stream.name;
        for (uint32_t i = 0; i < 6; i++) {
            seed = seed * 1103515245u + 12345u;
            uint32_t frame = (seed >> 8) % s.frames;
            auto at = std::find_if(s.writes.begin(), s.writes.end(),
                                   [frame](const ym_script_write& w) { return w.frame > frame; });
            s.writes.insert(at, {frame, YM_SCRIPT_RESET, 0});
        }
        result.push_back(s);
    }
    return result;
}

} // namespace

std::vector<ym_script> ym_chip_scripts() {
    std::vector<ym_script> scripts = {fm_and_adpcm_clamp(), resets_while_playing()};
    for (ym_script& s : random_streams_with_resets()) scripts.push_back(std::move(s));
    return scripts;
}
