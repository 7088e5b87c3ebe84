// Register scripts for the two ADPCM units: decoding of our encoder's
// signals and of raw bytes, the volume laws, pan, end flags with their mask,
// key-off, restarts, repeat, delta-N and the sum with its clamp.
#include "differential.h"

namespace {

// A sample's first and last block, or a part of it.
struct sample_span {
    uint16_t start;
    uint16_t end;
};

sample_span span(const char* what, uint16_t blocks = 0) {
    const ym_sample_block& b = ym_sample_named(what);
    uint16_t count = blocks ? blocks : b.blocks;
    return {b.first_block, static_cast<uint16_t>(b.first_block + count - 1)};
}

// --- ADPCM-A ---

ym_script_builder& a_sample(ym_script_builder& s, uint8_t c, sample_span sp) {
    s.w1(static_cast<uint8_t>(0x10 + c), static_cast<uint8_t>(sp.start));
    s.w1(static_cast<uint8_t>(0x18 + c), static_cast<uint8_t>(sp.start >> 8));
    s.w1(static_cast<uint8_t>(0x20 + c), static_cast<uint8_t>(sp.end));
    return s.w1(static_cast<uint8_t>(0x28 + c), static_cast<uint8_t>(sp.end >> 8));
}

// ADPCM-A channel 1 plays the tone once, at full level, both sides.
ym_script adpcm_a_tone() {
    ym_script_builder s("adpcm_a_tone");
    s.rom(ym_sample_rom());
    s.w1(0x01, 0x3F).w1(0x08, 0xDF);
    a_sample(s, 0, span("A tone"));
    s.w1(0x00, 0x01);
    return s.done(30000);
}

// The volume law: channel level and total level swept while the tone plays;
// an attenuation of 63 or more is silent.
ym_script adpcm_a_volume_law() {
    ym_script_builder s("adpcm_a_volume_law");
    s.rom(ym_sample_rom());
    a_sample(s, 2, span("A tone")).w1(0x01, 0x3F).w1(0x00, 0x04);
    for (uint8_t il = 0; il < 32; il++) s.w1(0x0A, static_cast<uint8_t>(0xC0 | il)).wait(61);
    for (uint8_t tl = 0; tl < 64; tl++) s.w1(0x01, static_cast<uint8_t>(0xC0 | tl)).wait(47);
    s.w1(0x0A, 0xD0).w1(0x01, 0x20).wait(300).w1(0x0A, 0x1F).wait(300);
    return s.done(1000);
}

// Reset levels are 0xDF: a key-on without a level write plays, both sides,
// at total level 0; pan left only, right only, neither.
ym_script adpcm_a_reset_level_and_pan() {
    ym_script_builder s("adpcm_a_reset_level_and_pan");
    s.rom(ym_sample_rom());
    a_sample(s, 5, span("A tone", 4)).w1(0x00, 0x20).wait(3000);
    s.w1(0x01, 0x3F);
    for (uint8_t pan : {0x9F, 0x5F, 0x1F, 0xDA}) s.w1(0x0D, pan).w1(0x00, 0x20).wait(3000);
    return s.done(100);
}

// Full-scale squares on all six channels at full volume, then ADPCM-B's too:
// the sum is clamped to 16 bits; raw bytes wrap the 12-bit accumulator.
ym_script adpcm_full_scale_and_clamp() {
    ym_script_builder s("adpcm_full_scale_and_clamp");
    s.rom(ym_sample_rom());
    s.w1(0x01, 0x3F);
    for (uint8_t c = 0; c < 6; c++) a_sample(s, c, span("A square")).w1(static_cast<uint8_t>(0x08 + c), 0xDF);
    s.w1(0x00, 0x3F).wait(2500);
    sample_span b = span("B square");
    s.w0(0x11, 0xC0).w0(0x12, static_cast<uint8_t>(b.start)).w0(0x13, static_cast<uint8_t>(b.start >> 8));
    s.w0(0x14, static_cast<uint8_t>(b.end)).w0(0x15, static_cast<uint8_t>(b.end >> 8));
    s.w0(0x19, 0xFF).w0(0x1A, 0xFF).w0(0x1B, 0xFF).w0(0x10, 0x80).wait(3000);
    for (uint8_t c = 0; c < 6; c++) a_sample(s, c, span("random bytes"));
    s.w1(0x00, 0x3F);
    return s.done(20000);
}

// End flags: raised at the end, hidden and cleared by register 0x1C; an end
// that happens while hidden shows once the mask is lifted. A dump stops a
// channel without a flag, and a key-on restarts a playing channel.
ym_script adpcm_a_end_flags_and_dump() {
    ym_script_builder s("adpcm_a_end_flags_and_dump");
    s.rom(ym_sample_rom());
    s.w1(0x01, 0x3F);
    for (uint8_t c = 0; c < 6; c++) a_sample(s, c, span(c & 1 ? "A noise" : "A tone", static_cast<uint16_t>(1 + (c & 1))));
    s.w1(0x00, 0x3F).wait(3500);
    s.w0(0x1C, 0x01).wait(10).w0(0x1C, 0x00).wait(10); // clear channel 1's flag
    s.w0(0x1C, 0x3E).w1(0x00, 0x3F).wait(3500);         // hidden while these end
    s.w0(0x1C, 0x00).wait(500);                          // ... then shown
    s.w1(0x00, 0x3F).wait(700).w1(0x00, 0x95).wait(2);   // dump three mid-sample
    s.w1(0x00, 0x05).wait(101).w1(0x00, 0x01).wait(4000);
    s.w0(0x1C, 0xBF).w0(0x1C, 0x80).wait(100);
    return s.done(100);
}

// Odd addresses: start equal to end, the end before the start (the 20-bit
// compare lets it run round), the top block, and an end changed while playing.
ym_script adpcm_a_addresses() {
    ym_script_builder s("adpcm_a_addresses");
    s.rom(ym_sample_rom());
    s.w1(0x01, 0x3F).w1(0x08, 0xDF).w1(0x09, 0xDF).w1(0x0A, 0xDF);
    sample_span tone = span("A tone");
    a_sample(s, 0, {tone.start, tone.start}).w1(0x00, 0x01).wait(1000);
    a_sample(s, 1, {tone.end, static_cast<uint16_t>(tone.start + 2)}).w1(0x00, 0x02).wait(500);
    a_sample(s, 2, {0xFFFF, 0xFFFF}).w1(0x00, 0x04).wait(1000);
    a_sample(s, 0, tone).w1(0x00, 0x01).wait(400);
    s.w1(0x20, static_cast<uint8_t>(tone.start + 1)).wait(3000); // end moved behind the channel
    return s.done(2000);
}

// --- ADPCM-B ---

ym_script_builder& b_sample(ym_script_builder& s, sample_span sp) {
    s.w0(0x12, static_cast<uint8_t>(sp.start)).w0(0x13, static_cast<uint8_t>(sp.start >> 8));
    return s.w0(0x14, static_cast<uint8_t>(sp.end)).w0(0x15, static_cast<uint8_t>(sp.end >> 8));
}

ym_script_builder& b_rate(ym_script_builder& s, uint16_t delta_n) {
    return s.w0(0x19, static_cast<uint8_t>(delta_n)).w0(0x1A, static_cast<uint8_t>(delta_n >> 8));
}

// ADPCM-B plays the tone in repeat mode for a while, then stops.
ym_script adpcm_b_tone_repeat() {
    ym_script_builder s("adpcm_b_tone_repeat");
    s.rom(ym_sample_rom());
    s.w0(0x11, 0xC0);
    b_sample(s, span("B tone"));
    b_rate(s, 0x6000).w0(0x1B, 0xFF).w0(0x10, 0x90);
    s.wait(40000).w0(0x10, 0x01).w0(0x10, 0x00);
    return s.done(2000);
}

// Repeat over a one-block sample at a fast rate: many loops, no end flag,
// the loop's last nibble on the fresh decoder; then repeat off mid-loop.
ym_script adpcm_b_short_loop() {
    ym_script_builder s("adpcm_b_short_loop");
    s.rom(ym_sample_rom());
    s.w0(0x11, 0xC0).w0(0x1B, 0xC0);
    b_sample(s, span("B noise", 1));
    b_rate(s, 0xF000).w0(0x10, 0x90).wait(3000);
    s.w0(0x10, 0x80).wait(3000); // a control write restarts; no repeat now: one end
    s.w0(0x10, 0x90).wait(1000);
    return s.done(100);
}

// The end flag: raised once at the end, cleared by a restart and by a
// control write without start, hidden and shown through register 0x1C.
ym_script adpcm_b_end_flag() {
    ym_script_builder s("adpcm_b_end_flag");
    s.rom(ym_sample_rom());
    s.w0(0x11, 0x80).w0(0x1B, 0xFF);
    b_sample(s, span("B tone", 1));
    b_rate(s, 0x8000).w0(0x10, 0x80).wait(2000);
    s.w0(0x10, 0x80).wait(2000);                     // restart: flag down, up again at the end
    s.w0(0x10, 0x00).wait(100);                      // control without start: down
    s.w0(0x1C, 0x80).w0(0x10, 0x80).wait(2000);     // hidden and cleared while it ends
    s.w0(0x1C, 0x00).wait(100);                      // shown again? it was cleared
    s.w0(0x10, 0x80).wait(2000).w0(0x1C, 0x80).wait(10).w0(0x1C, 0x00).wait(100);
    s.w0(0x10, 0x81).wait(100);                      // start with reset: stopped, flag down
    return s.done(100);
}

// Rates from very slow to the fastest, changed while playing; level and pan
// changes; a stop keeps the last value; the reset bit silences.
ym_script adpcm_b_rates_levels_and_stops() {
    ym_script_builder s("adpcm_b_rates_levels_and_stops");
    s.rom(ym_sample_rom());
    s.w0(0x11, 0xC0).w0(0x1B, 0xFF);
    b_sample(s, span("B tone"));
    b_rate(s, 0x0100).w0(0x10, 0x80).wait(2000);
    for (uint16_t rate : {0x1234, 0x5555, 0x8000, 0xC000, 0xFFFF, 0x0001, 0x0000, 0x4000}) b_rate(s, rate).wait(700);
    for (uint8_t level : {0x00, 0x01, 0x40, 0x80, 0xFE}) s.w0(0x1B, level).wait(300);
    for (uint8_t pan : {0x80, 0x40, 0x00, 0xFF}) s.w0(0x11, pan).wait(300);
    s.w0(0x10, 0x00).wait(500); // stopped mid-sample: holds its last value
    s.w0(0x10, 0x80).wait(500).w0(0x10, 0x01).wait(500);
    s.w0(0x10, 0x80).wait(200).w0(0x10, 0x20).wait(200).w0(0x10, 0x40).wait(200);
    return s.done(200);
}

// The top of sample memory: an end block of 0xFFFF and a sample that runs
// off the 24-bit space wraps to address 0.
ym_script adpcm_b_address_limits() {
    ym_script_builder s("adpcm_b_address_limits");
    s.rom(ym_sample_rom());
    s.w0(0x11, 0xC0).w0(0x1B, 0xFF);
    b_sample(s, {0xFFFF, 0xFFFF});
    b_rate(s, 0xFFFF).w0(0x10, 0x80).wait(1000);
    b_sample(s, {0xFFFF, 0x0001}).w0(0x10, 0x80).wait(2000);
    b_sample(s, {0x0003, 0x0002}).w0(0x10, 0x80).wait(2000); // end behind start: runs round 16 MB
    return s.done(100);
}

} // namespace

std::vector<ym_script> ym_adpcm_scripts() {
    return {adpcm_a_tone(),
            adpcm_a_volume_law(),
            adpcm_a_reset_level_and_pan(),
            adpcm_full_scale_and_clamp(),
            adpcm_a_end_flags_and_dump(),
            adpcm_a_addresses(),
            adpcm_b_tone_repeat(),
            adpcm_b_short_loop(),
            adpcm_b_end_flag(),
            adpcm_b_rates_levels_and_stops(),
            adpcm_b_address_limits()};
}
