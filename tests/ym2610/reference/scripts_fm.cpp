// Register scripts for the FM unit: every register group (operators 0x30-0x9E,
// F-numbers 0xA0-0xAE, algorithm/feedback 0xB0-0xB2, pan/AMS/PMS 0xB4-0xB6,
// LFO 0x22, key 0x28, the channel-3 bits of 0x27) on the four channels, the
// envelope rates and shapes, the LFO, and the timing of keys and F-number
// latches within a frame.
#include <string>

#include "../ym_test_support.h"
#include "differential.h"

namespace {

using op_voice = fm_operator_voice;
constexpr int CH3 = 1; // the channel with the special modes is the chip's second

struct voice {
    uint8_t fb_alg = 0x07;
    uint8_t pan = 0xC0; // with AMS (bits 5-4) and PMS (bits 2-0)
    op_voice op[4];
};

void reg(ym_script_builder& s, int ch, uint8_t base, uint8_t value) {
    const fm_channel_address& a = FM_CHANNELS[ch];
    uint8_t r = static_cast<uint8_t>(base + a.offset);
    if (a.bank == 0)
        s.w0(r, value);
    else
        s.w1(r, value);
}

void op_reg(ym_script_builder& s, int ch, int op, uint8_t base, uint8_t value) {
    reg(s, ch, static_cast<uint8_t>(base + FM_OPERATOR_OFFSET[op]), value);
}

void set_operator(ym_script_builder& s, int ch, int op, const op_voice& v) {
    op_reg(s, ch, op, 0x30, v.dt_mul);
    op_reg(s, ch, op, 0x40, v.tl);
    op_reg(s, ch, op, 0x50, v.ks_ar);
    op_reg(s, ch, op, 0x60, v.am_dr);
    op_reg(s, ch, op, 0x70, v.sr);
    op_reg(s, ch, op, 0x80, v.sl_rr);
    op_reg(s, ch, op, 0x90, v.ssg_eg);
}

void set_voice(ym_script_builder& s, int ch, const voice& v) {
    for (int op = 0; op < 4; op++) set_operator(s, ch, op, v.op[op]);
    reg(s, ch, 0xB0, v.fb_alg);
    reg(s, ch, 0xB4, v.pan);
}

void pitch(ym_script_builder& s, int ch, uint32_t fnum, uint32_t block) {
    reg(s, ch, 0xA4, static_cast<uint8_t>((block << 3) | (fnum >> 8)));
    reg(s, ch, 0xA0, static_cast<uint8_t>(fnum));
}

void key(ym_script_builder& s, int ch, uint8_t operators) {
    s.w0(0x28, static_cast<uint8_t>((operators << 4) | FM_CHANNELS[ch].key_code));
}

// Algorithm 7 with S1 alone audible: a plain sine.
voice sine(const op_voice& s1 = op_voice{}) {
    voice v;
    v.op[0] = s1;
    for (int op = 1; op < 4; op++) v.op[op].tl = 0x7F;
    return v;
}

// A voice of all four operators for an algorithm: the modulators at a
// middle level, the carriers loud, each operator a different multiple.
voice full_voice(uint8_t fb_alg, const op_voice& shape = op_voice{}) {
    voice v;
    v.fb_alg = fb_alg;
    for (int op = 0; op < 4; op++) {
        v.op[op] = shape;
        v.op[op].dt_mul = static_cast<uint8_t>(((op * 3) & 7) << 4 | (1 + op * 2));
        v.op[op].tl = static_cast<uint8_t>(0x08 + op * 6);
    }
    return v;
}

// --- algorithms, feedback, pitch ---

// Each algorithm with all operators audible, its own feedback level, a
// pitch per channel, notes keyed on and off.
ym_script algorithm(int alg) {
    ym_script_builder s("fm_algorithm_" + std::to_string(alg));
    for (int ch = 0; ch < 4; ch++) {
        op_voice shape;
        shape.ks_ar = static_cast<uint8_t>(0x40 * ch | (31 - ch * 3));
        shape.am_dr = static_cast<uint8_t>(6 + ch);
        shape.sr = static_cast<uint8_t>(ch);
        shape.sl_rr = static_cast<uint8_t>(0x20 * ch | 0x05);
        set_voice(s, ch, full_voice(static_cast<uint8_t>(((alg + ch) & 7) << 3 | alg), shape));
        pitch(s, ch, 0x200 + 0x155 * static_cast<uint32_t>(ch), static_cast<uint32_t>(2 + ch));
    }
    for (int round = 0; round < 3; round++) {
        for (int ch = 0; ch < 4; ch++) key(s, ch, 0xF);
        s.wait(1500);
        for (int ch = 0; ch < 4; ch += 2) key(s, ch, 0x0);
        s.wait(700);
        for (int ch = 1; ch < 4; ch += 2) key(s, ch, 0x0);
        s.wait(300);
    }
    return s.done(1500);
}

// S1 alone with each feedback level, changed while it sounds; then single
// frames in which it is inaudible (S1's output of 0 feeds back).
ym_script feedback_levels() {
    ym_script_builder s("fm_feedback_levels");
    for (int ch = 0; ch < 4; ch++) {
        set_voice(s, ch, sine());
        pitch(s, ch, 0x26A, static_cast<uint32_t>(1 + 2 * ch));
        key(s, ch, 0x1);
    }
    for (int fb = 0; fb < 8; fb++) {
        for (int ch = 0; ch < 4; ch++) reg(s, ch, 0xB0, static_cast<uint8_t>(((fb + ch * 3) & 7) << 3 | 7));
        s.wait(700);
    }
    for (int gap = 1; gap <= 3; gap++) {
        for (int ch = 0; ch < 4; ch++) op_reg(s, ch, 0, 0x40, 0x7F);
        s.wait(static_cast<uint32_t>(gap));
        for (int ch = 0; ch < 4; ch++) op_reg(s, ch, 0, 0x40, 0x00);
        s.wait(300);
    }
    return s.done(200);
}

// Every DT and MUL on S1 at a low and a high key code, on a bare F-number
// of 0 with negative detune (the detuned step wraps), and at the top of
// the range.
ym_script detune_multiple() {
    ym_script_builder s("fm_detune_multiple");
    const struct {
        uint32_t fnum, block;
    } pitches[4] = {{0x100, 1}, {0x6A5, 4}, {0x000, 3}, {0x7FF, 7}};
    for (int ch = 0; ch < 4; ch++) {
        set_voice(s, ch, sine());
        pitch(s, ch, pitches[ch].fnum, pitches[ch].block);
        key(s, ch, 0x1);
    }
    for (int dt = 0; dt < 8; dt++) {
        for (int mul = 0; mul < 16; mul += 3) {
            for (int ch = 0; ch < 4; ch++) op_reg(s, ch, 0, 0x30, static_cast<uint8_t>(dt << 4 | ((mul + ch) & 15)));
            s.wait(60);
        }
    }
    return s.done(100);
}

// The key code (block and top F-number bits) raises the rates by KS: each
// KS at the lowest and highest key codes and between.
ym_script key_scaling() {
    ym_script_builder s("fm_key_scaling");
    const struct {
        uint32_t fnum, block;
    } pitches[6] = {{0x080, 0}, {0x380, 0}, {0x400, 3}, {0x480, 5}, {0x7FF, 6}, {0x7FF, 7}};
    for (int ks = 0; ks < 4; ks++) {
        for (const auto& p : pitches) {
            for (int ch = 0; ch < 4; ch++) {
                op_voice v;
                v.ks_ar = static_cast<uint8_t>(ks << 6 | (8 + ch * 4));
                v.am_dr = static_cast<uint8_t>(10 + ch);
                v.sl_rr = 0x43;
                set_voice(s, ch, sine(v));
                pitch(s, ch, p.fnum, p.block);
                key(s, ch, 0x1);
            }
            s.wait(400);
            for (int ch = 0; ch < 4; ch++) key(s, ch, 0x0);
            s.wait(200);
        }
    }
    return s.done(100);
}

// --- envelope ---

// One envelope phase at every register rate, four rates at a time on the
// four channels at different key codes; `phase` 0-3 is attack, decay,
// sustain rate, release.
ym_script envelope_rates(int phase) {
    static const char* names[4] = {"fm_attack_rates", "fm_decay_rates", "fm_sustain_rates", "fm_release_rates"};
    ym_script_builder s(names[phase]);
    int rates = phase == 3 ? 16 : 32;
    for (int first = 0; first < rates; first += 4) {
        for (int ch = 0; ch < 4; ch++) {
            uint8_t rate = static_cast<uint8_t>(first + ch);
            op_voice v;
            v.ks_ar = static_cast<uint8_t>(ch << 6 | (phase == 0 ? rate : 0x1F));
            v.am_dr = phase == 1 ? rate : 0;
            v.sr = phase == 2 ? rate : 0;
            v.sl_rr = static_cast<uint8_t>(phase == 1 ? 0xF0 : (phase == 3 ? rate : 0));
            set_voice(s, ch, sine(v));
            pitch(s, ch, 0x300 + 0x100 * static_cast<uint32_t>(ch), static_cast<uint32_t>(ch * 2));
            key(s, ch, 0x1);
        }
        s.wait(phase == 3 ? 300 : 2500);
        for (int ch = 0; ch < 4; ch++) key(s, ch, 0x0);
        s.wait(phase == 3 ? 2500 : 300);
    }
    return s.done(200);
}

// The slowest rates, 2, 3, 5 and 7 (register rates 1-3, release rate 0 and
// 1), long enough for several passes of their eight-step patterns.
ym_script slowest_rates() {
    ym_script_builder s("fm_slowest_rates");
    const struct {
        uint8_t ks_ar, am_dr;
        uint32_t fnum;
    } cases[4] = {{0x1F, 1, 0x100}, {0xDF, 1, 0x380}, {0xDF, 2, 0x380}, {0xDF, 3, 0x380}};
    for (int ch = 0; ch < 4; ch++) {
        op_voice v;
        v.ks_ar = cases[ch].ks_ar;
        v.am_dr = cases[ch].am_dr;
        v.sl_rr = 0xF0 | (ch & 1);
        set_voice(s, ch, sine(v));
        pitch(s, ch, cases[ch].fnum, 0);
        key(s, ch, 0x1);
    }
    s.wait(50000);
    for (int ch = 0; ch < 4; ch++) key(s, ch, 0x0);
    return s.done(30000);
}

// Every sustain level, reached by a fast decay and left by the sustain rate.
ym_script sustain_levels() {
    ym_script_builder s("fm_sustain_levels");
    for (int first = 0; first < 16; first += 4) {
        for (int ch = 0; ch < 4; ch++) {
            op_voice v;
            v.am_dr = 18;
            v.sr = static_cast<uint8_t>(ch * 3);
            v.sl_rr = static_cast<uint8_t>((first + ch) << 4 | 0x07);
            set_voice(s, ch, sine(v));
            pitch(s, ch, 0x26A, 4);
            key(s, ch, 0x1);
        }
        s.wait(3000);
        for (int ch = 0; ch < 4; ch++) key(s, ch, 0x0);
        s.wait(500);
    }
    return s.done(100);
}

// Total level swept over its range on carriers and modulators while notes play.
ym_script total_levels() {
    ym_script_builder s("fm_total_levels");
    for (int ch = 0; ch < 4; ch++) {
        set_voice(s, ch, full_voice(static_cast<uint8_t>(ch == 0 ? 0x00 : 0x04 + ch)));
        pitch(s, ch, 0x2A0, static_cast<uint32_t>(3 + ch));
        key(s, ch, 0xF);
    }
    for (int tl = 0; tl < 128; tl++) {
        for (int ch = 0; ch < 4; ch++) op_reg(s, ch, ch, 0x40, static_cast<uint8_t>((tl + 32 * ch) & 0x7F));
        s.wait(23);
    }
    return s.done(100);
}

// Key-on with a new attack rate after the note has started: a rate of 62
// or more set late leaves the attack stuck, as on the chip.
ym_script attack_rate_changes() {
    ym_script_builder s("fm_attack_rate_changes");
    for (int ch = 0; ch < 4; ch++) {
        op_voice v;
        v.ks_ar = static_cast<uint8_t>(ch < 2 ? 0x0A : 0x1F);
        v.am_dr = 9;
        set_voice(s, ch, sine(v));
        pitch(s, ch, 0x300, static_cast<uint32_t>(2 + ch));
        key(s, ch, 0x1);
    }
    s.wait(40);
    op_reg(s, 0, 0, 0x50, 0x1F); // late: stuck
    op_reg(s, 1, 0, 0x50, 0x14);
    op_reg(s, 2, 0, 0x50, 0x0A); // a new slow attack only on the next key-on
    s.wait(1500);
    for (int ch = 0; ch < 4; ch++) key(s, ch, 0x0);
    s.wait(600);
    for (int ch = 0; ch < 4; ch++) key(s, ch, 0x1);
    return s.done(2000);
}

// Each SSG-EG shape with an instant attack, a quick one and a slow one, and
// the same shape with its enable bit clear beside them; cycles of decay
// (three speeds) and of sustain after a decay to SL 8; keyed off, on again.
ym_script ssg_eg_shape(int shape) {
    ym_script_builder s("fm_ssg_eg_shape_" + std::to_string(shape));
    const struct {
        uint8_t ks_ar, am_dr, sr, sl_rr;
    } shapes[4] = {{0x1F, 20, 0, 0xF6}, {0x56, 19, 0, 0xF4}, {0x0C, 22, 21, 0x88}, {0x1F, 20, 0, 0xF6}};
    for (int ch = 0; ch < 4; ch++) {
        op_voice v;
        v.ks_ar = shapes[ch].ks_ar;
        v.am_dr = shapes[ch].am_dr;
        v.sr = shapes[ch].sr;
        v.sl_rr = shapes[ch].sl_rr;
        v.ssg_eg = static_cast<uint8_t>(ch == 3 ? (shape & 7) : shape);
        set_voice(s, ch, sine(v));
        pitch(s, ch, 0x26A, static_cast<uint32_t>(3 + ch));
        key(s, ch, 0x1);
    }
    s.wait(5000);
    for (int ch = 0; ch < 4; ch++) key(s, ch, 0x0);
    s.wait(800);
    for (int ch = 0; ch < 4; ch++) key(s, ch, 0x1);
    s.wait(1700);
    for (int ch = 0; ch < 4; ch++) key(s, ch, 0x0);
    return s.done(1500);
}

// SSG-EG switched off and on and changed while notes sound, and a key-off
// written in the same frame as a shape change.
ym_script ssg_eg_changes() {
    ym_script_builder s("fm_ssg_eg_changes");
    for (int ch = 0; ch < 4; ch++) {
        op_voice v;
        v.ks_ar = static_cast<uint8_t>(0x16 + ch * 3);
        v.am_dr = 20;
        v.sl_rr = 0x27;
        v.ssg_eg = static_cast<uint8_t>(0x0A + ch * 2);
        set_voice(s, ch, sine(v));
        pitch(s, ch, 0x300, 4);
        key(s, ch, 0x1);
    }
    for (int step = 0; step < 24; step++) {
        s.wait(137);
        int ch = step & 3;
        op_reg(s, ch, 0, 0x90, static_cast<uint8_t>(step * 5 & 0x0F));
        if (step % 5 == 4) {
            key(s, ch, 0x0);
            s.wait(90);
            key(s, ch, 0x1);
        }
    }
    return s.done(1500);
}

// --- LFO ---

// Each LFO rate with AM at every AMS and PM at every PMS, and the LFO
// switched off and on (in one frame and over frames) while notes play.
ym_script lfo_rates() {
    ym_script_builder s("fm_lfo_rates");
    for (int ch = 0; ch < 4; ch++) {
        op_voice v;
        v.am_dr = 0x80;
        voice vc = sine(v);
        vc.pan = static_cast<uint8_t>(0xC0 | ch << 4 | (ch * 2 + 1));
        set_voice(s, ch, vc);
        pitch(s, ch, 0x3A0 + 0x123 * static_cast<uint32_t>(ch), 4);
        key(s, ch, 0x1);
    }
    for (int rate = 0; rate < 8; rate++) {
        s.w0(0x22, static_cast<uint8_t>(0x08 | rate));
        s.wait(rate < 4 ? 3000 : 1500);
        for (int ch = 0; ch < 4; ch++)
            reg(s, ch, 0xB4, static_cast<uint8_t>(0xC0 | ((ch + rate) & 3) << 4 | ((ch * 2 + rate) & 7)));
        s.wait(500);
    }
    s.w0(0x22, 0x00).wait(300);
    s.w0(0x22, 0x0D).wait(777);
    s.w0(0x22, 0x05).w0(0x22, 0x0E).wait(500); // off and on within one frame
    s.w0(0x22, 0x07).wait(1);
    s.w0(0x22, 0x0F);
    return s.done(1000);
}

// AM-enabled operators while the LFO is off sit at its deepest attenuation.
ym_script lfo_off_am() {
    ym_script_builder s("fm_lfo_off_am");
    for (int ch = 0; ch < 4; ch++) {
        voice vc = full_voice(0x3C);
        vc.op[1].am_dr = 0x80;
        vc.op[3].am_dr = 0x80;
        vc.pan = static_cast<uint8_t>(0xC0 | ch << 4);
        set_voice(s, ch, vc);
        pitch(s, ch, 0x280, static_cast<uint32_t>(3 + ch));
        key(s, ch, 0xF);
    }
    s.wait(2000);
    s.w0(0x22, 0x0B).wait(1000);
    s.w0(0x22, 0x03);
    return s.done(1000);
}

// PM at the top of the F-number range: the shifted F-number wraps.
ym_script lfo_pm_extremes() {
    ym_script_builder s("fm_lfo_pm_extremes");
    const struct {
        uint32_t fnum, block;
    } pitches[4] = {{0x7FF, 7}, {0x7F0, 0}, {0x010, 4}, {0x555, 6}};
    s.w0(0x22, 0x0F);
    for (int ch = 0; ch < 4; ch++) {
        voice vc = sine();
        vc.pan = static_cast<uint8_t>(0xC0 | (7 - ch));
        set_voice(s, ch, vc);
        pitch(s, ch, pitches[ch].fnum, pitches[ch].block);
        key(s, ch, 0x1);
    }
    s.wait(3000);
    s.w0(0x22, 0x0E);
    return s.done(3000);
}

// --- pan ---

ym_script pan() {
    ym_script_builder s("fm_pan");
    for (int ch = 0; ch < 4; ch++) {
        set_voice(s, ch, full_voice(0x05));
        pitch(s, ch, 0x2A0, static_cast<uint32_t>(2 + ch));
        key(s, ch, 0xF);
    }
    for (int step = 0; step < 16; step++) {
        for (int ch = 0; ch < 4; ch++) reg(s, ch, 0xB4, static_cast<uint8_t>(((step + ch) & 3) << 6));
        s.wait(150);
    }
    return s.done(100);
}

// --- keys ---

// Key-off and key-on written within one frame leave the note alone, as do
// two key-ons; key-on and key-off within one frame never start it. Single
// operators keyed apart.
ym_script keys_within_a_frame() {
    ym_script_builder s("fm_keys_within_a_frame");
    for (int ch = 0; ch < 4; ch++) {
        op_voice shape;
        shape.ks_ar = 0x14;
        shape.am_dr = 8;
        shape.sl_rr = 0x25;
        set_voice(s, ch, full_voice(0x07, shape));
        pitch(s, ch, 0x26A, static_cast<uint32_t>(3 + ch));
    }
    key(s, 0, 0xF);
    key(s, 1, 0xF);
    s.wait(500);
    key(s, 0, 0x0);
    key(s, 0, 0xF); // off and on in one frame: nothing
    key(s, 1, 0xF); // on again: nothing
    key(s, 2, 0xF);
    key(s, 2, 0x0); // on and off in one frame: nothing
    s.wait(400);
    key(s, 0, 0x0);
    s.wait(1);
    key(s, 0, 0xF); // off and on a frame apart: a new attack
    key(s, 3, 0x5);
    s.wait(300);
    key(s, 3, 0xA);
    s.wait(300);
    key(s, 3, 0x3);
    key(s, 3, 0xC);
    s.wait(600);
    for (int ch = 0; ch < 4; ch++) key(s, ch, 0x0);
    return s.done(1500);
}

// Every code of the key register: the two channel slots the YM2610 lacks
// (0 and 4) and the two that name no channel (3 and 7) key nothing.
ym_script key_codes() {
    ym_script_builder s("fm_key_codes");
    for (int ch = 0; ch < 4; ch++) {
        set_voice(s, ch, sine());
        pitch(s, ch, 0x26A, static_cast<uint32_t>(2 + ch));
    }
    for (int code = 0; code < 8; code++) {
        s.w0(0x28, static_cast<uint8_t>(0xF0 | code)).wait(200);
        s.w0(0x28, static_cast<uint8_t>(code)).wait(100);
    }
    return s.done(100);
}

// Two unison channels keyed together with different slow attacks: the
// phase runs from the key-on on, whether the operator is heard yet or not.
ym_script phase_while_silent() {
    ym_script_builder s("fm_phase_while_silent");
    const uint8_t attack[4] = {0x0C, 0x1F, 0x0E, 0x12};
    for (int ch = 0; ch < 4; ch++) {
        op_voice v;
        v.ks_ar = attack[ch];
        set_voice(s, ch, sine(v));
        pitch(s, ch, 0x26A, 4);
    }
    for (int ch = 0; ch < 4; ch++) key(s, ch, 0x1);
    s.wait(3000);
    for (int ch = 0; ch < 4; ch++) key(s, ch, 0x0);
    return s.done(2000);
}

// --- F-number latch ---

// The low byte takes the latched high byte with it; alone it is dropped.
// One latch serves a bank's channels, the channel-3 special registers have
// their own, and the unused register of each group (A3, A7) does nothing.
ym_script fnum_latch() {
    ym_script_builder s("fm_fnum_latch");
    for (int ch = 0; ch < 4; ch++) {
        set_voice(s, ch, sine());
        pitch(s, ch, 0x26A, static_cast<uint32_t>(2 + ch));
        key(s, ch, 0x1);
    }
    s.wait(300);
    s.w0(0xA1, 0x10).wait(300);                         // low byte alone: dropped
    s.w0(0xA4, 0x2D).wait(300);                         // high byte alone: held
    s.w0(0xA1, 0x44).wait(300);                         // channel 1's low byte takes it
    s.w0(0xA2, 0x80).wait(300);                         // the latch is used up
    s.w0(0xA5, 0x1A).w0(0xA6, 0x23).w0(0xA2, 0x99);     // the last high byte counts
    s.wait(300);
    s.w0(0xA4, 0x33).w0(0xA2, 0x10).wait(300);          // another channel's latch write
    s.w1(0xA5, 0x1C).w0(0xA1, 0x70).wait(300);          // the other bank's latch is apart
    s.w1(0xA2, 0x70).wait(300);
    s.w0(0xAD, 0x25).w0(0xA1, 0x30).wait(300);          // the special latch is apart
    s.w0(0xA7, 0x3F).w0(0xA3, 0x11).w0(0xA2, 0x11);     // A3 and A7 do nothing
    s.wait(300);
    s.w1(0xAC, 0x3F).w1(0xA8, 0x55);                    // bank 1 has no special registers
    return s.done(300);
}

// --- channel 3 ---

// The special modes (0x40, CSM 0x80, 0xC0) give S1-S3 of channel 3 the
// pitches of A9/AD, AA/AE and A8/AC; normal mode gives them back the
// channel's. Mode changes and special pitch writes while the note sounds.
ym_script channel3_special() {
    ym_script_builder s("fm_channel3_special");
    voice v = full_voice(0x07);
    set_voice(s, CH3, v);
    set_voice(s, 2, full_voice(0x04));
    pitch(s, CH3, 0x26A, 4);
    pitch(s, 2, 0x26A, 4);
    s.w0(0xAD, 0x1A).w0(0xA9, 0x50); // S1
    s.w0(0xAE, 0x2B).w0(0xAA, 0x60); // S2
    s.w0(0xAC, 0x0C).w0(0xA8, 0x70); // S3
    key(s, CH3, 0xF);
    key(s, 2, 0xF);
    const uint8_t modes[] = {0x00, 0x40, 0x80, 0xC0, 0x00, 0x40, 0xC0, 0x80, 0x00};
    for (uint8_t mode : modes) {
        s.w0(0x27, mode).wait(400);
        s.w0(0xAE, static_cast<uint8_t>(0x20 | (mode >> 5))).w0(0xAA, static_cast<uint8_t>(mode + 0x33));
        s.wait(200);
    }
    return s.done(100);
}

// --- registers of absent channels ---

// The bank slots the YM2610 lacks still take register writes (and share
// the F-number latch) but are never heard.
ym_script absent_channels() {
    ym_script_builder s("fm_absent_channels");
    for (uint8_t base = 0x30; base < 0xA0; base += 4) {
        s.w0(base, base == 0x40 ? 0 : 0x1F);
        s.w1(base, base == 0x40 ? 0 : 0x1F);
    }
    s.w0(0xB0, 0x07).w1(0xB0, 0x07).w0(0xB4, 0xC0).w1(0xB4, 0xC0);
    s.w0(0xA4, 0x22).w0(0xA0, 0x6A).w1(0xA4, 0x22).w1(0xA0, 0x6A);
    s.w0(0x28, 0xF0).w0(0x28, 0xF4).wait(500);
    set_voice(s, 0, sine());
    s.w0(0xA4, 0x1A).w0(0xA1, 0x55); // the absent slot's high byte
    key(s, 0, 0x1);
    return s.done(500);
}

} // namespace

std::vector<ym_script> ym_fm_scripts() {
    std::vector<ym_script> scripts;
    for (int alg = 0; alg < 8; alg++) scripts.push_back(algorithm(alg));
    for (int phase = 0; phase < 4; phase++) scripts.push_back(envelope_rates(phase));
    for (int shape = 8; shape < 16; shape++) scripts.push_back(ssg_eg_shape(shape));
    ym_script (*const others[])() = {
        feedback_levels, detune_multiple,    key_scaling,  slowest_rates,       sustain_levels,
        total_levels,    attack_rate_changes, ssg_eg_changes, lfo_rates,        lfo_off_am,
        lfo_pm_extremes, pan,                keys_within_a_frame, key_codes,    phase_while_silent,
        fnum_latch,      channel3_special,   absent_channels,
    };
    for (auto build : others) scripts.push_back(build());
    return scripts;
}
