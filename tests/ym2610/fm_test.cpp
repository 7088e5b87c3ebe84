// FM engine: pitch and detune, envelope phases and rates, the eight
// algorithms, feedback, LFO AM and PM, panning, key-on channel numbering and
// the channel-3 special mode, measured on generated frames.
#include <gtest/gtest.h>

#include "ym_test_support.h"

namespace {

constexpr double FULL_SCALE_OPERATOR = 4084; // peak of one carrier at 0 dB (the chip halves each carrier)

struct pitch_case {
    uint32_t fnum, block;
    uint8_t dt_mul;
    double factor; // of the multiple-1 pitch
};

TEST(YmFm, NotePitchFollowsFnumberBlockAndMultiple) {
    const pitch_case cases[] = {
        {618, 4, 0x01, 1.0}, {1024, 2, 0x01, 1.0}, {300, 2, 0x01, 1.0}, {2047, 6, 0x01, 1.0},
        {618, 4, 0x00, 0.5}, {618, 4, 0x03, 3.0}, {618, 3, 0x0F, 15.0},
    };
    for (const pitch_case& c : cases) {
        ym_fixture f;
        fm_sine_voice(f, 0, c.fnum, c.block, c.dt_mul);
        fm_key(f, 0, 0x1);
        double expected = fm_expected_hz(c.fnum, c.block) * c.factor;
        double measured = measure_hz(ym_fixture::pick(f.run(55556), OUT_LEFT, 100));
        EXPECT_NEAR(measured, expected, expected * 0.01) << "fnum " << c.fnum << " block " << c.block << " mul "
                                                         << int(c.dt_mul);
    }
}

TEST(YmFm, DetuneMovesThePhaseStepByTheTableAmount) {
    // F-number 618 in block 4 has key code 16 and a phase step of 4944; the
    // detune table gives 2 (DT 1) and 8 (DT 3) steps there, negative for DT 5, 7.
    const struct {
        uint8_t dt;
        int steps;
    } cases[] = {{0, 0}, {1, 2}, {3, 8}, {5, -2}, {7, -8}, {4, 0}};
    for (const auto& c : cases) {
        ym_fixture f;
        fm_sine_voice(f, 0, 618, 4, static_cast<uint8_t>((c.dt << 4) | 1));
        fm_key(f, 0, 0x1);
        double expected = (4944 + c.steps) * YM_RATE / 1048576.0;
        double measured = measure_hz(ym_fixture::pick(f.run(55556), OUT_LEFT, 100));
        EXPECT_NEAR(measured, expected, expected * 0.0002) << "DT " << int(c.dt);
    }
}

// Peak of each window of `window` frames.
std::vector<double> envelope_of(const std::vector<double>& s, size_t window) {
    std::vector<double> e;
    for (size_t i = 0; i + window <= s.size(); i += window) e.push_back(peak(s, i, i + window));
    return e;
}

// First window at or below `db` relative to `reference`.
size_t first_below(const std::vector<double>& e, double reference, double db, size_t from = 0) {
    for (size_t i = from; i < e.size(); i++)
        if (e[i] <= reference * std::pow(10.0, db / 20)) return i;
    return e.size();
}

constexpr size_t WINDOW = 212; // four periods of the 1047 Hz test note

TEST(YmFm, EnvelopeAttacksDecaysToSustainAndReleases) {
    ym_fixture f;
    fm_sine_voice(f, 0, 618, 6);
    fm_operator_voice v;
    v.ks_ar = 18;   // a slow attack
    v.am_dr = 14;   // decay ...
    v.sl_rr = 0x46; // ... to -12 dB, release rate 6
    fm_set_operator(f, 0, 0, v);
    fm_key(f, 0, 0x1);
    std::vector<double> on = envelope_of(ym_fixture::pick(f.run(55556), OUT_LEFT), WINDOW);
    fm_key(f, 0, 0x0);
    std::vector<double> off = envelope_of(ym_fixture::pick(f.run(55556), OUT_LEFT), WINDOW);

    size_t top = 0;
    for (size_t i = 0; i < on.size(); i++)
        if (on[i] > on[top]) top = i;
    EXPECT_GT(on[top], FULL_SCALE_OPERATOR * 0.95);
    EXPECT_GT(top, 3u) << "the attack takes time at AR 18";
    EXPECT_LT(on[0], on[top] * 0.5);
    for (size_t i = 1; i <= top; i++) EXPECT_GE(on[i], on[i - 1]) << "attack window " << i;
    // The decay stops at the sustain level, 12 dB down.
    EXPECT_NEAR(decibels(on.back() / on[top]), -12.0, 0.8);
    EXPECT_NEAR(decibels(on[on.size() - 20] / on[top]), -12.0, 0.8);
    // The release falls all the way.
    for (size_t i = 1; i < off.size(); i++) EXPECT_LE(off[i], off[i - 1] + 1);
    EXPECT_LT(off.back(), 1.0);
}

// Decay slope in dB per second for a voice that decays from 0 dB with SL 15.
double decay_db_per_second(uint8_t decay_rate, uint8_t release_rate, bool by_release) {
    ym_fixture f;
    fm_sine_voice(f, 0, 618, 6);
    fm_operator_voice v;
    v.am_dr = by_release ? 0 : decay_rate;
    v.sl_rr = static_cast<uint8_t>(0xF0 | release_rate);
    fm_set_operator(f, 0, 0, v);
    fm_key(f, 0, 0x1);
    if (by_release) {
        f.run(1000);
        fm_key(f, 0, 0x0);
    }
    std::vector<double> e = envelope_of(ym_fixture::pick(f.run(55556 * 4), OUT_LEFT), WINDOW);
    double reference = FULL_SCALE_OPERATOR;
    size_t a = first_below(e, reference, -6), b = first_below(e, reference, -36, a);
    EXPECT_LT(b, e.size()) << "decay did not reach -36 dB";
    return 30.0 / (static_cast<double>((b - a) * WINDOW) / YM_RATE);
}

TEST(YmFm, EnvelopeRatesDoubleEveryFourRateSteps) {
    // Register rates 8 and 10 are rates 16 + 3 and 20 + 3 with key scaling 0
    // (key code 24 >> 3):
    // four rate steps apart, so twice the speed. Release rate 4 counts as
    // register rate 9.
    double dr8 = decay_db_per_second(8, 0, false);
    double dr10 = decay_db_per_second(10, 0, false);
    double dr9 = decay_db_per_second(9, 0, false);
    double rr4 = decay_db_per_second(0, 4, true);
    EXPECT_NEAR(dr10 / dr8, 2.0, 0.2);
    EXPECT_NEAR(rr4 / dr9, 1.0, 0.1);
    // Rate 19 moves 0.875 steps of 0.09375 dB every 128 envelope clocks at
    // sample rate / 3: about 11.9 dB per second.
    EXPECT_NEAR(dr8, 11.9, 0.6);
}

TEST(YmFm, SustainLevelZeroGoesStraightToTheSustainRate) {
    // With SL 0 the decay phase ends at once, even at decay rate 0, and the
    // sustain rate D2R takes over; with SL above 0 and D2R the level holds.
    const struct {
        uint8_t sl_rr;
        bool falls;
    } cases[] = {{0x0F, true}, {0x1F, false}};
    for (const auto& c : cases) {
        ym_fixture f;
        fm_sine_voice(f, 0, 618, 6);
        fm_operator_voice v;
        v.am_dr = 0;
        v.sr = 12;
        v.sl_rr = c.sl_rr;
        fm_set_operator(f, 0, 0, v);
        fm_key(f, 0, 0x1);
        std::vector<double> e = envelope_of(ym_fixture::pick(f.run(55556), OUT_LEFT), WINDOW);
        EXPECT_GT(e[1], FULL_SCALE_OPERATOR * 0.95);
        if (c.falls)
            EXPECT_LT(e.back(), e[1] * 0.1) << std::hex << int(c.sl_rr);
        else
            EXPECT_NEAR(e.back(), e[1], 2) << std::hex << int(c.sl_rr);
    }
}

TEST(YmFm, KeyScalingRaisesTheRateWithThePitch) {
    // KS 3 adds the whole key code (16 at block 4, 28 at block 7) to the rate.
    auto slope = [](uint32_t block) {
        ym_fixture f;
        fm_sine_voice(f, 0, 618, block);
        fm_operator_voice v;
        v.ks_ar = 0xDF; // KS 3, AR 31
        v.am_dr = 4;
        v.sl_rr = 0xFF;
        fm_set_operator(f, 0, 0, v);
        fm_key(f, 0, 0x1);
        std::vector<double> e = envelope_of(ym_fixture::pick(f.run(55556 * 2), OUT_LEFT), 256);
        size_t a = first_below(e, FULL_SCALE_OPERATOR, -3), b = first_below(e, FULL_SCALE_OPERATOR, -20, a);
        return 1.0 / static_cast<double>(b - a);
    };
    // Rates 8 + 16 = 24 and 8 + 28 = 36: three doublings apart.
    EXPECT_NEAR(slope(7) / slope(4), 8.0, 1.2);
}

// --- algorithms ---

constexpr uint8_t CARRIERS[8] = {0x8, 0x8, 0x8, 0x8, 0xA, 0xE, 0xE, 0xF}; // bit n = S(n+1)
// Direct modulators of each operator, per algorithm: MODULATORS[alg][op].
constexpr uint8_t MODULATORS[8][4] = {
    {0, 0x1, 0x2, 0x4}, // S1 -> S2 -> S3 -> S4
    {0, 0, 0x3, 0x4},   // (S1 + S2) -> S3 -> S4
    {0, 0, 0x2, 0x5},   // (S1 + (S2 -> S3)) -> S4
    {0, 0x1, 0, 0x6},   // ((S1 -> S2) + S3) -> S4
    {0, 0x1, 0, 0x4},   // (S1 -> S2) + (S3 -> S4)
    {0, 0x1, 0x1, 0x1}, // S1 -> S2, S3, S4
    {0, 0x1, 0, 0},     // (S1 -> S2) + S3 + S4
    {0, 0, 0, 0},       // S1 + S2 + S3 + S4
};

// Output of a channel with the operators in `audible` at TL 0 and the rest at 127.
std::vector<double> algorithm_output(int algorithm, uint8_t audible) {
    ym_fixture f;
    fm_reg(f, 0, 0xB0, static_cast<uint8_t>(algorithm));
    const uint8_t multiples[4] = {1, 2, 3, 5};
    for (int op = 0; op < 4; op++) {
        fm_operator_voice v;
        v.dt_mul = multiples[op];
        v.tl = ((audible >> op) & 1) ? 0 : 127;
        fm_set_operator(f, 0, op, v);
    }
    fm_set_pitch(f, 0, 618, 4);
    fm_key(f, 0, 0xF);
    return ym_fixture::pick(f.run(4000), OUT_LEFT);
}

bool differs(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> d(a.size());
    for (size_t i = 0; i < a.size(); i++) d[i] = a[i] - b[i];
    return rms(d) > 0.05 * std::fmax(rms(a), rms(b));
}

TEST(YmFm, EachAlgorithmHasTheChipsCarriers) {
    for (int alg = 0; alg < 8; alg++) {
        for (int op = 0; op < 4; op++) {
            bool carrier = (CARRIERS[alg] >> op) & 1;
            double level = rms(algorithm_output(alg, static_cast<uint8_t>(1 << op)));
            if (carrier)
                EXPECT_GT(level, 2000) << "algorithm " << alg << " S" << op + 1;
            else
                EXPECT_EQ(level, 0) << "algorithm " << alg << " S" << op + 1;
        }
    }
}

TEST(YmFm, EachAlgorithmConnectsTheChipsModulators) {
    for (int alg = 0; alg < 8; alg++) {
        for (int target = 0; target < 4; target++) {
            // The target and every operator downstream of it stay audible,
            // so that anything modulating one of them is heard.
            uint8_t path = static_cast<uint8_t>(1 << target);
            for (int pass = 0; pass < 3; pass++)
                for (int op = 0; op < 4; op++)
                    if (MODULATORS[alg][op] & path) path = static_cast<uint8_t>(path | (1 << op));
            for (int mod = 0; mod < 4; mod++) {
                if ((path >> mod) & 1) continue;
                if ((CARRIERS[alg] >> mod) & 1) continue; // a carrier adds, whatever it modulates
                bool connected = false;
                for (int op = 0; op < 4; op++)
                    if (((path >> op) & 1) && ((MODULATORS[alg][op] >> mod) & 1)) connected = true;
                std::vector<double> without = algorithm_output(alg, path);
                std::vector<double> with = algorithm_output(alg, static_cast<uint8_t>(path | (1 << mod)));
                EXPECT_EQ(differs(with, without), connected)
                    << "algorithm " << alg << ": S" << mod + 1 << " into the path of S" << target + 1;
            }
        }
    }
}

TEST(YmFm, FeedbackAddsHarmonicsToS1) {
    double second[8];
    for (int fb = 0; fb < 8; fb++) {
        ym_fixture f;
        fm_sine_voice(f, 0, 618, 4);
        fm_reg(f, 0, 0xB0, static_cast<uint8_t>((fb << 3) | 7));
        fm_key(f, 0, 0x1);
        std::vector<double> s = ym_fixture::pick(f.run(22222), OUT_LEFT, 1000);
        double hz = fm_expected_hz(618, 4);
        second[fb] = tone_amplitude(s, 2 * hz) / tone_amplitude(s, hz);
    }
    EXPECT_LT(second[0], 0.005);
    for (int fb = 2; fb <= 5; fb++) EXPECT_GT(second[fb], second[fb - 1]) << "FB " << fb;
    EXPECT_GT(second[5], 0.2);
}

// --- LFO ---

// Loudness swing (dB) of a 1047 Hz note under the LFO (86.8 Hz).
double am_swing_db(uint8_t ams, bool am_enable) {
    ym_fixture f;
    f.w0(0x22, 0x08 | 7); // LFO on, fastest
    fm_sine_voice(f, 0, 618, 6);
    fm_operator_voice v;
    v.am_dr = am_enable ? 0x80 : 0x00;
    fm_set_operator(f, 0, 0, v);
    fm_reg(f, 0, 0xB4, static_cast<uint8_t>(0xC0 | (ams << 4)));
    fm_key(f, 0, 0x1);
    std::vector<double> e = envelope_of(ym_fixture::pick(f.run(22222), OUT_LEFT, 1000), 53);
    double low = e[0], high = e[0];
    for (double x : e) low = std::fmin(low, x), high = std::fmax(high, x);
    return decibels(high / low);
}

TEST(YmFm, LfoAmplitudeModulationFollowsAms) {
    EXPECT_NEAR(am_swing_db(3, true), 11.8, 1.0);
    EXPECT_NEAR(am_swing_db(2, true), 5.9, 0.7);
    EXPECT_NEAR(am_swing_db(1, true), 1.4, 0.4);
    EXPECT_LT(am_swing_db(0, true), 0.2);
    EXPECT_LT(am_swing_db(3, false), 0.2) << "operators without the AM bit are not modulated";
}

TEST(YmFm, StoppedLfoLeavesAmOperatorsAtTheDeepestAttenuation) {
    // With the LFO off, an operator with the AM bit set sits at the bottom
    // of the AM swing: 11.8 dB down at AMS 3, as quiet as the LFO ever makes it.
    double level[2];
    for (int am = 0; am < 2; am++) {
        ym_fixture f;
        fm_sine_voice(f, 0, 618, 6);
        fm_operator_voice v;
        v.am_dr = am ? 0x80 : 0x00;
        fm_set_operator(f, 0, 0, v);
        fm_reg(f, 0, 0xB4, 0xF0);
        fm_key(f, 0, 0x1);
        level[am] = peak(ym_fixture::pick(f.run(2000), OUT_LEFT), 1000, 2000);
    }
    EXPECT_NEAR(decibels(level[1] / level[0]), -11.8, 0.3);
}

// Pitch swing in cents between the highest and lowest period under the LFO.
double pm_swing_cents(uint8_t pms, uint8_t lfo) {
    ym_fixture f;
    f.w0(0x22, lfo);
    fm_sine_voice(f, 0, 618, 6);
    fm_reg(f, 0, 0xB4, static_cast<uint8_t>(0xC0 | pms));
    fm_key(f, 0, 0x1);
    std::vector<double> s = ym_fixture::pick(f.run(55556), OUT_LEFT, 100);
    double low = 1e9, high = 0, last = -1;
    for (size_t i = 1; i < s.size(); i++) {
        if (s[i - 1] < 0 && s[i] >= 0) {
            double t = static_cast<double>(i - 1) + (-s[i - 1]) / (s[i] - s[i - 1]);
            if (last >= 0) low = std::fmin(low, t - last), high = std::fmax(high, t - last);
            last = t;
        }
    }
    return 1200 * std::log2(high / low);
}

TEST(YmFm, LfoPhaseModulationFollowsPms) {
    // PMS 7 swings +-80 cents, PMS 5 +-20 cents; at 3.98 Hz.
    EXPECT_NEAR(pm_swing_cents(7, 0x08), 160, 25);
    EXPECT_NEAR(pm_swing_cents(5, 0x08), 40, 12);
    EXPECT_LT(pm_swing_cents(0, 0x08), 5);
    EXPECT_LT(pm_swing_cents(7, 0x00), 5) << "no PM while the LFO is off";
}

// --- outputs and keys ---

TEST(YmFm, PanningSelectsTheOutputs) {
    const struct {
        uint8_t pan;
        bool left, right;
    } cases[] = {{0xC0, true, true}, {0x80, true, false}, {0x40, false, true}, {0x00, false, false}};
    for (const auto& c : cases) {
        ym_fixture f;
        fm_sine_voice(f, 3, 618, 4);
        fm_reg(f, 3, 0xB4, c.pan);
        fm_key(f, 3, 0x1);
        std::vector<ym2610::output> out = f.run(2000);
        EXPECT_EQ(rms(ym_fixture::pick(out, OUT_LEFT)) > 1000, c.left) << std::hex << int(c.pan);
        EXPECT_EQ(rms(ym_fixture::pick(out, OUT_RIGHT)) > 1000, c.right) << std::hex << int(c.pan);
    }
}

TEST(YmFm, KeyOnRegisterUsesTheChipsChannelNumbers) {
    // Codes 1, 2, 5, 6 key channels 1-4; 0 and 4 name slots the YM2610 does
    // not have, 3 and 7 none at all.
    const uint32_t blocks[4] = {3, 4, 5, 6};
    for (uint8_t code = 0; code < 8; code++) {
        ym_fixture f;
        for (int ch = 0; ch < 4; ch++) fm_sine_voice(f, ch, 618, blocks[ch]);
        f.w0(0x28, static_cast<uint8_t>(0x10 | code));
        std::vector<double> s = ym_fixture::pick(f.run(22222), OUT_LEFT, 100);
        int expected = -1;
        for (int ch = 0; ch < 4; ch++)
            if (FM_CHANNELS[ch].key_code == code) expected = ch;
        if (expected < 0) {
            EXPECT_EQ(rms(s), 0) << "code " << int(code);
        } else {
            double hz = fm_expected_hz(618, blocks[expected]);
            EXPECT_NEAR(measure_hz(s), hz, hz * 0.01) << "code " << int(code);
        }
    }
}

TEST(YmFm, KeyOffReleasesOnlyTheOperatorsCleared) {
    ym_fixture f;
    fm_reg(f, 1, 0xB0, 0x07);
    for (int op = 0; op < 4; op++) {
        fm_operator_voice v;
        v.dt_mul = static_cast<uint8_t>(op + 1);
        v.sl_rr = 0x0F; // release at once
        fm_set_operator(f, 1, op, v);
    }
    fm_set_pitch(f, 1, 618, 4);
    fm_key(f, 1, 0xF);
    f.run(500);
    fm_key(f, 1, 0x1); // S2-S4 off
    std::vector<double> s = ym_fixture::pick(f.run(22222), OUT_LEFT, 2000);
    double hz = fm_expected_hz(618, 4);
    EXPECT_GT(tone_amplitude(s, hz), 0.9 * FULL_SCALE_OPERATOR);
    EXPECT_LT(tone_amplitude(s, 2 * hz), 0.01 * FULL_SCALE_OPERATOR) << "S2 still sounds";
}

TEST(YmFm, KeyBitsCountOncePerFrame) {
    // The chip looks at the key register once per frame: a key-off and a
    // key-on written within one frame leave the note as it was; a frame
    // between them starts it again from silence.
    const struct {
        uint32_t frames_between;
        bool restarts;
    } cases[] = {{0, false}, {1, true}};
    for (const auto& c : cases) {
        ym_fixture f, undisturbed;
        for (ym_fixture* x : {&f, &undisturbed}) {
            fm_sine_voice(*x, 0, 618, 4);
            fm_key(*x, 0, 0x1);
            x->run(500);
        }
        fm_key(f, 0, 0x0);
        f.run(c.frames_between);
        undisturbed.run(c.frames_between);
        fm_key(f, 0, 0x1);
        std::vector<double> s = ym_fixture::pick(f.run(200), OUT_LEFT);
        std::vector<double> same = ym_fixture::pick(undisturbed.run(200), OUT_LEFT);
        EXPECT_EQ(s != same, c.restarts) << c.frames_between << " frames between";
    }
}

TEST(YmFm, FnumberLowByteTakesTheLatchedHighByte) {
    // A0-A2 set the pitch only together with a high byte written to A4-A6
    // before them, which one low byte uses up; a low byte alone is dropped.
    const struct {
        uint8_t writes[3][2]; // register, value; register 0 = none
        uint32_t fnum, block;
    } cases[] = {
        {{{0xA1, 0x10}, {0, 0}, {0, 0}}, 618, 4},                 // low byte alone
        {{{0xA5, 0x2B}, {0xA1, 0x10}, {0, 0}}, 0x310, 5},         // high, then low
        {{{0xA5, 0x2B}, {0xA1, 0x10}, {0xA1, 0x80}}, 0x310, 5},   // the second low byte is dropped
        {{{0xA5, 0x2B}, {0xA5, 0x1A}, {0xA1, 0x10}}, 0x210, 3},   // the last high byte counts
    };
    for (const auto& c : cases) {
        ym_fixture f;
        fm_sine_voice(f, 0, 618, 4);
        for (const auto& w : c.writes)
            if (w[0] != 0) f.w0(w[0], w[1]);
        fm_key(f, 0, 0x1);
        double hz = fm_expected_hz(c.fnum, c.block);
        EXPECT_NEAR(measure_hz(ym_fixture::pick(f.run(22222), OUT_LEFT, 100)), hz, hz * 0.01)
            << std::hex << int(c.writes[0][1]) << " " << int(c.writes[1][1]);
    }
}

TEST(YmFm, UnisonNotesStayInPhaseThroughASlowAttack) {
    // The phase runs from the key-on whether the operator is heard yet or
    // not, so two unison notes keyed together, one with a slow attack, add
    // up fully once both are at full level.
    ym_fixture f;
    const uint8_t attack[2] = {0x0C, 0x1F};
    for (int ch = 0; ch < 2; ch++) {
        fm_sine_voice(f, ch, 618, 4);
        fm_operator_voice v;
        v.ks_ar = attack[ch];
        fm_set_operator(f, ch, 0, v);
    }
    fm_key(f, 0, 0x1);
    fm_key(f, 1, 0x1);
    std::vector<double> s = ym_fixture::pick(f.run(20000), OUT_LEFT);
    EXPECT_EQ(peak(s, 19000, 20000), 2 * FULL_SCALE_OPERATOR);
}

TEST(YmFm, Channel3SpecialModeGivesS1ToS3TheirOwnPitch) {
    // Channel 2 of the YM2610 is the engine's third channel. In special mode
    // S1 plays A9/AD, S2 AA/AE, S3 A8/AC and S4 the channel's A2/A6.
    const struct {
        int op;
        uint32_t block;
    } cases[] = {{0, 3}, {1, 5}, {2, 6}, {3, 4}};
    for (const auto& c : cases) {
        ym_fixture f;
        f.w0(0x27, 0x40);
        fm_reg(f, 1, 0xB0, 0x07);
        for (int op = 0; op < 4; op++) {
            fm_operator_voice v;
            v.tl = op == c.op ? 0 : 127;
            fm_set_operator(f, 1, op, v);
        }
        fm_set_pitch(f, 1, 618, 4);                       // A6 / A2: S4
        const uint8_t special[3][2] = {{0xAD, 0xA9}, {0xAE, 0xAA}, {0xAC, 0xA8}}; // S1, S2, S3
        const uint32_t special_block[3] = {3, 5, 6};
        for (int i = 0; i < 3; i++) {
            f.w0(special[i][0], static_cast<uint8_t>((special_block[i] << 3) | (618 >> 8)));
            f.w0(special[i][1], 618 & 0xFF);
        }
        fm_key(f, 1, 0xF);
        double hz = fm_expected_hz(618, c.block);
        EXPECT_NEAR(measure_hz(ym_fixture::pick(f.run(22222), OUT_LEFT, 100)), hz, hz * 0.01) << "S" << c.op + 1;
    }
}

TEST(YmFm, SsgEgRepeatsTheDecay) {
    // SSG-EG shape 8 (repeated decay): the level saws down to -48 dB and
    // starts again, four times as fast as the plain decay rate.
    ym_fixture f;
    fm_sine_voice(f, 0, 618, 6);
    fm_operator_voice v;
    v.am_dr = 20;
    v.sl_rr = 0xFF;
    v.ssg_eg = 0x08;
    fm_set_operator(f, 0, 0, v);
    fm_key(f, 0, 0x1);
    std::vector<double> e = envelope_of(ym_fixture::pick(f.run(55556), OUT_LEFT), 53);
    int restarts = 0;
    double lowest = FULL_SCALE_OPERATOR;
    for (size_t i = 1; i < e.size(); i++) {
        if (e[i] > e[i - 1] * 4) restarts++;
        lowest = std::fmin(lowest, e[i]);
    }
    EXPECT_GE(restarts, 3);
    EXPECT_NEAR(decibels(lowest / FULL_SCALE_OPERATOR), -48, 3);
}

TEST(YmFm, SsgEgShapesFollowTheManual) {
    // Each shape's start (loud: a falling first cycle; quiet: a rising one)
    // and what follows the first cycle: R repeats, H holds loud, S holds
    // silent (the cycle ends at -48 dB, and the chip then drops the level
    // to the bottom).
    const struct {
        uint8_t shape;
        bool starts_loud;
        char then;
    } cases[] = {{0x8, true, 'R'},  {0x9, true, 'S'},  {0xA, true, 'R'},  {0xB, true, 'H'},
                 {0xC, false, 'R'}, {0xD, false, 'H'}, {0xE, false, 'R'}, {0xF, false, 'S'}};
    for (const auto& c : cases) {
        ym_fixture f;
        fm_sine_voice(f, 0, 618, 6);
        fm_operator_voice v;
        v.am_dr = 20;
        v.sl_rr = 0xFF;
        v.ssg_eg = c.shape;
        fm_set_operator(f, 0, 0, v);
        fm_key(f, 0, 0x1);
        std::vector<double> e = envelope_of(ym_fixture::pick(f.run(55556), OUT_LEFT), 53);
        auto db = [](double x) { return decibels(std::fmax(x, 1.0) / FULL_SCALE_OPERATOR); };
        std::string label = "shape " + std::to_string(c.shape);
        if (c.starts_loud)
            EXPECT_GT(db(e[0]), -3) << label;
        else
            EXPECT_LT(db(e[0]), -30) << label;
        double low = 0, high = -200;
        for (size_t i = e.size() / 2; i < e.size(); i++) low = std::fmin(low, db(e[i])), high = std::fmax(high, db(e[i]));
        switch (c.then) {
        case 'R':
            EXPECT_LT(low, -40) << label;
            EXPECT_GT(high, -3) << label;
            break;
        case 'H':
            EXPECT_GT(low, -1) << label;
            break;
        case 'S':
            EXPECT_EQ(high, db(0)) << label;
            break;
        }
    }
}

} // namespace
