// Test support for the YM2610 model: a recording interface, register helpers
// and small signal measurements over generated frames.
#pragma once

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "sound/ym2610/ym2610.h"

constexpr double YM_CLOCK = 8000000.0;
constexpr double YM_RATE = YM_CLOCK / 144.0; // output frames per second

// Records what the chip asks of its owner; sample memory is a plain vector.
struct test_interface : ym_interface {
    std::vector<uint8_t> rom;
    bool record_reads = false;
    std::vector<std::pair<uint32_t, uint32_t>> reads; // access class, address
    std::vector<std::pair<uint32_t, int32_t>> timers; // timer, duration
    std::vector<bool> irqs;
    uint32_t busy_calls = 0;
    bool busy = false;

    uint8_t ym_external_read(uint32_t access_class, uint32_t address) override {
        if (record_reads) reads.emplace_back(access_class, address);
        return address < rom.size() ? rom[address] : 0;
    }
    void ym_set_timer(uint32_t timer, int32_t duration) override { timers.emplace_back(timer, duration); }
    void ym_update_irq(bool asserted) override { irqs.push_back(asserted); }
    void ym_set_busy_end(uint32_t) override { busy_calls++; }
    bool ym_is_busy() override { return busy; }
};

// Which output of a frame to look at.
enum ym_channel_out { OUT_LEFT = 0, OUT_RIGHT = 1, OUT_SSG = 2 };

struct ym_fixture {
    test_interface intf;
    ym2610 chip{intf};

    ym_fixture() { chip.reset(); }

    void w0(uint8_t reg, uint8_t data) {
        chip.write(0, reg);
        chip.write(1, data);
    }
    void w1(uint8_t reg, uint8_t data) {
        chip.write(2, reg);
        chip.write(3, data);
    }
    std::vector<ym2610::output> run(size_t frames) {
        std::vector<ym2610::output> out(frames);
        chip.generate(out.data(), static_cast<uint32_t>(frames));
        return out;
    }
    static std::vector<double> pick(const std::vector<ym2610::output>& frames, int which, size_t from = 0) {
        std::vector<double> v;
        for (size_t i = from; i < frames.size(); i++) v.push_back(frames[i].data[which]);
        return v;
    }
};

// --- FM helpers ---

// The YM2610's four FM channels (1-4) as bank and register offset, and their
// key-on codes in register 0x28.
struct fm_channel_address {
    uint8_t bank;
    uint8_t offset;
    uint8_t key_code;
};
constexpr fm_channel_address FM_CHANNELS[4] = {{0, 1, 1}, {0, 2, 2}, {1, 1, 5}, {1, 2, 6}};
// Register offsets of operators S1, S2, S3, S4.
constexpr uint8_t FM_OPERATOR_OFFSET[4] = {0x0, 0x8, 0x4, 0xC};

struct fm_operator_voice {
    uint8_t dt_mul = 0x01;
    uint8_t tl = 0;
    uint8_t ks_ar = 0x1F;
    uint8_t am_dr = 0x00;
    uint8_t sr = 0x00;
    uint8_t sl_rr = 0x0F;
    uint8_t ssg_eg = 0x00;
};

inline void fm_reg(ym_fixture& f, int channel, uint8_t reg, uint8_t data) {
    const fm_channel_address& a = FM_CHANNELS[channel];
    if (a.bank == 0)
        f.w0(static_cast<uint8_t>(reg + a.offset), data);
    else
        f.w1(static_cast<uint8_t>(reg + a.offset), data);
}

inline void fm_set_operator(ym_fixture& f, int channel, int op, const fm_operator_voice& v) {
    uint8_t o = FM_OPERATOR_OFFSET[op];
    fm_reg(f, channel, static_cast<uint8_t>(0x30 + o), v.dt_mul);
    fm_reg(f, channel, static_cast<uint8_t>(0x40 + o), v.tl);
    fm_reg(f, channel, static_cast<uint8_t>(0x50 + o), v.ks_ar);
    fm_reg(f, channel, static_cast<uint8_t>(0x60 + o), v.am_dr);
    fm_reg(f, channel, static_cast<uint8_t>(0x70 + o), v.sr);
    fm_reg(f, channel, static_cast<uint8_t>(0x80 + o), v.sl_rr);
    fm_reg(f, channel, static_cast<uint8_t>(0x90 + o), v.ssg_eg);
}

inline void fm_set_pitch(ym_fixture& f, int channel, uint32_t fnum, uint32_t block) {
    fm_reg(f, channel, 0xA4, static_cast<uint8_t>((block << 3) | (fnum >> 8)));
    fm_reg(f, channel, 0xA0, static_cast<uint8_t>(fnum & 0xFF));
}

// Algorithm 7 with only S1 audible: a plain sine at the channel's pitch.
inline void fm_sine_voice(ym_fixture& f, int channel, uint32_t fnum, uint32_t block, uint8_t dt_mul = 0x01) {
    fm_reg(f, channel, 0xB0, 0x07);
    fm_reg(f, channel, 0xB4, 0xC0);
    for (int op = 0; op < 4; op++) {
        fm_operator_voice v;
        v.tl = op == 0 ? 0 : 127;
        if (op == 0) v.dt_mul = dt_mul;
        fm_set_operator(f, channel, op, v);
    }
    fm_set_pitch(f, channel, fnum, block);
}

inline void fm_key(ym_fixture& f, int channel, uint8_t operators) {
    f.w0(0x28, static_cast<uint8_t>((operators << 4) | FM_CHANNELS[channel].key_code));
}

// Expected pitch of an F-number and block for multiple 1.
inline double fm_expected_hz(uint32_t fnum, uint32_t block) {
    return fnum * std::ldexp(1.0, static_cast<int>(block) - 1) * YM_RATE / 1048576.0;
}

// --- measurements ---

// Frequency from the first to the last rising zero crossing, with the
// crossing times interpolated between samples.
inline double measure_hz(const std::vector<double>& s) {
    double first = -1, last = -1;
    int crossings = 0;
    for (size_t i = 1; i < s.size(); i++) {
        if (s[i - 1] < 0 && s[i] >= 0) {
            double t = static_cast<double>(i - 1) + (-s[i - 1]) / (s[i] - s[i - 1]);
            if (first < 0)
                first = t;
            else
                crossings++;
            last = t;
        }
    }
    if (crossings == 0) return 0;
    return crossings / ((last - first) / YM_RATE);
}

inline double rms(const std::vector<double>& s, size_t from = 0, size_t to = SIZE_MAX) {
    if (to > s.size()) to = s.size();
    double sum = 0;
    for (size_t i = from; i < to; i++) sum += s[i] * s[i];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0;
}

inline double peak(const std::vector<double>& s, size_t from, size_t to) {
    double p = 0;
    for (size_t i = from; i < to && i < s.size(); i++) p = std::fmax(p, std::fabs(s[i]));
    return p;
}

// Amplitude of one frequency (Goertzel), normalised to the sine's peak.
inline double tone_amplitude(const std::vector<double>& s, double hz) {
    double w = 2 * M_PI * hz / YM_RATE, c = 2 * std::cos(w), s1 = 0, s2 = 0;
    for (double x : s) {
        double s0 = x + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    double power = s1 * s1 + s2 * s2 - c * s1 * s2;
    return 2 * std::sqrt(power) / static_cast<double>(s.size());
}

inline double decibels(double ratio) { return 20 * std::log10(ratio); }
