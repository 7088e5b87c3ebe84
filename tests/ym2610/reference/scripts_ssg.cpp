// Register scripts for the SSG unit: tones, noise, mixer, fixed and envelope
// volumes, every envelope shape, period changes while counting, channels
// that fall silent and sound again, and the data port's read-back.
#include "differential.h"

namespace {

// Channel A's tone at a fixed volume.
ym_script tone_a() {
    ym_script_builder s("ssg_tone_a");
    s.w0(0x00, 0x1C).w0(0x01, 0x01).w0(0x07, 0x3E).w0(0x08, 0x0F);
    return s.done(3000);
}

// Tone periods from 0 (as 1) to the 12-bit maximum on all three channels,
// with every fixed volume, changing at even and odd frames alike.
ym_script tone_periods_and_volumes() {
    ym_script_builder s("ssg_tone_periods_and_volumes");
    s.w0(0x07, 0x38);
    const uint16_t periods[] = {0, 1, 2, 3, 5, 0x1C, 0x11C, 0x3FF, 0xFFF};
    uint32_t volume = 1;
    for (uint16_t p : periods) {
        for (uint8_t c = 0; c < 3; c++) {
            uint16_t period = static_cast<uint16_t>(p + c);
            s.w0(static_cast<uint8_t>(2 * c), static_cast<uint8_t>(period));
            s.w0(static_cast<uint8_t>(2 * c + 1), static_cast<uint8_t>(0xF0 | (period >> 8))); // high bits ignored
            s.w0(static_cast<uint8_t>(8 + c), static_cast<uint8_t>(0xE0 | (volume++ % 16))); // bits 5-7 ignored
        }
        s.wait(p < 0x100 ? 301 : 2000);
    }
    return s.done(500);
}

// Noise alone and with tones, over its period range, on each channel.
ym_script noise() {
    ym_script_builder s("ssg_noise");
    s.w0(0x00, 0x40).w0(0x02, 0x07).w0(0x04, 0x33);
    s.w0(0x08, 0x0F).w0(0x09, 0x0A).w0(0x0A, 0x05);
    const uint8_t mixers[] = {0x37, 0x2F, 0x1F, 0x00, 0x30, 0x06};
    const uint8_t periods[] = {0, 1, 2, 7, 0x1F, 0xFF};
    for (uint8_t m : mixers) {
        s.w0(0x07, m);
        for (uint8_t p : periods) s.w0(0x06, p).wait(151);
    }
    return s.done(200);
}

// Every envelope shape, with a short and a longer period, on a channel that
// follows the envelope; then period 0 and a change of period while counting.
ym_script envelope_shapes() {
    ym_script_builder s("ssg_envelope_shapes");
    s.w0(0x07, 0x3F).w0(0x08, 0x10).w0(0x09, 0x1F).w0(0x0A, 0x04);
    for (uint8_t period : {0x03, 0x40}) {
        s.w0(0x0B, period).w0(0x0C, 0x00);
        for (uint8_t shape = 0; shape < 16; shape++) s.w0(0x0D, shape).wait(period == 0x03 ? 500 : 2500);
    }
    s.w0(0x0B, 0x00).w0(0x0D, 0x0E).wait(200);
    s.w0(0x0B, 0x00).w0(0x0C, 0x02).w0(0x0D, 0x0C).wait(333);
    s.w0(0x0C, 0x00).w0(0x0B, 0x05).wait(700); // period cut below the count: the next clock steps
    s.w0(0x0C, 0x01).wait(3000);
    return s.done(100);
}

// The envelope runs from reset (shape 0: falling from the top) before any
// shape is written; a shape write restarts its steps but not its counter.
ym_script envelope_without_shape_and_restarts() {
    ym_script_builder s("ssg_envelope_without_shape_and_restarts");
    s.w0(0x07, 0x3F).w0(0x08, 0x10).wait(100);
    s.w0(0x0B, 0x57).w0(0x0C, 0x01).w0(0x0D, 0x0A).wait(1234);
    for (uint32_t i = 0; i < 12; i++) s.w0(0x0D, static_cast<uint8_t>(0x08 | (i & 7))).wait(37 + 91 * i);
    return s.done(3000);
}

// Channels that fall silent (volume 0, mixer off) and come back keep their
// tone, noise and envelope counters running in between.
ym_script silent_and_back() {
    ym_script_builder s("ssg_silent_and_back");
    s.w0(0x00, 0x95).w0(0x02, 0x2F).w0(0x03, 0x01).w0(0x04, 0x0B).w0(0x06, 0x05);
    s.w0(0x0B, 0x21).w0(0x0D, 0x0E);
    s.w0(0x07, 0x30).w0(0x08, 0x0F).w0(0x09, 0x10).w0(0x0A, 0x09);
    for (uint32_t i = 0; i < 20; i++) {
        s.wait(13 + 17 * i);
        switch (i % 4) {
        case 0: s.w0(0x08, 0x00).w0(0x09, 0x00); break;
        case 1: s.w0(0x08, 0x0F).w0(0x09, 0x10); break;
        case 2: s.w0(0x07, 0x3F); break;
        default: s.w0(0x07, 0x30); break;
        }
        s.wait(250 + 71 * i);
        s.w0(0x07, static_cast<uint8_t>(i & 1 ? 0x30 : 0x00)).w0(0x08, 0x0F).w0(0x09, 0x10);
    }
    return s.done(1000);
}

// Port 1 reads back what was written (all eight bits) at the latched
// address, 0xFF at the I/O ports, 1 at the ID register, 0 elsewhere and
// after a bank-1 address.
ym_script read_back() {
    ym_script_builder s("ssg_read_back");
    for (uint8_t reg = 0; reg < 0x10; reg++) s.w0(reg, static_cast<uint8_t>(0xA5 ^ (reg * 0x1B)));
    s.w0(0x07, 0xFF); // everything off, so nothing sounds while reading
    const uint8_t addresses[] = {0x00, 0x01, 0x03, 0x05, 0x06, 0x07, 0x08, 0x0A, 0x0B, 0x0C,
                                 0x0D, 0x0E, 0x0F, 0x10, 0x1C, 0x27, 0xFE, 0xFF};
    for (uint8_t a : addresses) s.wait(2).port(0, a);
    s.wait(2).port(2, 0x01).wait(2).port(2, 0xFF).wait(2).port(0, 0x0D);
    return s.done(4);
}

} // namespace

std::vector<ym_script> ym_ssg_scripts() {
    return {tone_a(),          tone_periods_and_volumes(), noise(), envelope_shapes(), envelope_without_shape_and_restarts(),
            silent_and_back(), read_back()};
}
