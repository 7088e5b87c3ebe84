// SSG: tone and noise frequencies, the mixer, the logarithmic volume steps
// and the sixteen envelope shapes, measured on generated frames.
#include <gtest/gtest.h>

#include "sound/ym2610/ym2610_internal.h"
#include "ym_test_support.h"

namespace {

constexpr double SSG_FULL = 10921; // one channel at full volume: 16,382 x 2/3

// Output of a channel held at volume step l (0..31) over a whole frame.
double ssg_level(int l) { return ssg_amplitude[l] * 2 / 3; }

std::vector<double> centred(std::vector<double> s) {
    double mean = 0;
    for (double x : s) mean += x;
    mean /= static_cast<double>(s.size());
    for (double& x : s) x -= mean;
    return s;
}

// Crossings of the mid level per second (each flip of a two-level signal).
double flips_per_second(const std::vector<double>& s, double mid) {
    int flips = 0;
    for (size_t i = 1; i < s.size(); i++)
        if ((s[i - 1] < mid) != (s[i] < mid)) flips++;
    return flips / (static_cast<double>(s.size()) / YM_RATE);
}

TEST(YmSsg, ToneFrequencyIsClockOver64TimesThePeriod) {
    // The SSG clock is a quarter of the chip clock: SSG clock / (16 x TP).
    for (uint32_t tp : {40u, 142u, 284u, 1000u, 4095u}) {
        ym_fixture f;
        f.w0(0x00, static_cast<uint8_t>(tp & 0xFF));
        f.w0(0x01, static_cast<uint8_t>(tp >> 8));
        f.w0(0x07, 0x3E); // tone A only
        f.w0(0x08, 0x0F);
        double expected = YM_CLOCK / (64.0 * tp);
        double measured = measure_hz(centred(ym_fixture::pick(f.run(111111), OUT_SSG)));
        EXPECT_NEAR(measured, expected, expected * 0.01) << "TP " << tp;
    }
}

TEST(YmSsg, ToneOnTheOtherChannelsAndPeriodZero) {
    // Channels B and C have their own period registers; period 0 acts as 1.
    ym_fixture f;
    f.w0(0x02, 200);
    f.w0(0x04, 0);
    f.w0(0x05, 0);
    f.w0(0x07, 0x3D); // tone B only
    f.w0(0x09, 0x0F);
    double hz = YM_CLOCK / (64.0 * 200);
    EXPECT_NEAR(measure_hz(centred(ym_fixture::pick(f.run(55556), OUT_SSG))), hz, hz * 0.01);
    f.w0(0x09, 0x00);
    f.w0(0x07, 0x3B); // tone C only: 125 kHz, far above the frame rate
    f.w0(0x0A, 0x0F);
    std::vector<double> s = ym_fixture::pick(f.run(1000), OUT_SSG, 10);
    EXPECT_NEAR(rms(s), SSG_FULL / 2, SSG_FULL * 0.05) << "averaged to half level";
}

TEST(YmSsg, NoiseShiftsAtClockOver64TimesThePeriod) {
    // Half the shifts of the noise register change its output bit.
    for (uint32_t np : {31u, 16u, 8u}) {
        ym_fixture f;
        f.w0(0x06, static_cast<uint8_t>(np));
        f.w0(0x07, 0x37); // noise A only
        f.w0(0x08, 0x0F);
        double shifts = YM_CLOCK / (64.0 * np);
        double measured = flips_per_second(ym_fixture::pick(f.run(222222), OUT_SSG), SSG_FULL / 2);
        EXPECT_NEAR(measured, shifts / 2, shifts * 0.5 * 0.05) << "NP " << np;
    }
}

TEST(YmSsg, MixerCombinesToneAndNoisePerChannel) {
    enum kind { PERIODIC, NOISE, CONSTANT, AND_OF_BOTH };
    const struct {
        uint8_t mixer;
        int channel; // the one channel with volume
        kind expect;
    } cases[] = {
        {0x3E, 0, PERIODIC}, {0x37, 0, NOISE},   {0x3F, 0, CONSTANT},    {0x36, 0, AND_OF_BOTH},
        {0x3B, 2, PERIODIC}, {0x1F, 2, NOISE},   {0x3E, 1, CONSTANT},    {0x1B, 2, AND_OF_BOTH},
        {0x00, 1, AND_OF_BOTH},
    };
    for (const auto& c : cases) {
        ym_fixture f;
        for (int ch = 0; ch < 3; ch++) {
            f.w0(static_cast<uint8_t>(2 * ch), 142);
            f.w0(static_cast<uint8_t>(8 + ch), ch == c.channel ? 0x0F : 0x00);
        }
        f.w0(0x06, 31);
        f.w0(0x07, c.mixer);
        std::vector<double> s = ym_fixture::pick(f.run(55556), OUT_SSG);
        double mean = 0;
        for (double x : s) mean += x;
        mean /= static_cast<double>(s.size());
        double tone_hz = YM_CLOCK / (64.0 * 142);
        std::string label = "mixer " + std::to_string(c.mixer) + " channel " + std::to_string(c.channel);
        switch (c.expect) {
        case PERIODIC:
            EXPECT_NEAR(measure_hz(centred(s)), tone_hz, tone_hz * 0.01) << label;
            EXPECT_NEAR(mean, SSG_FULL / 2, SSG_FULL * 0.02) << label;
            break;
        case NOISE:
            EXPECT_NEAR(flips_per_second(s, SSG_FULL / 2), YM_CLOCK / (64.0 * 31) / 2, 150) << label;
            break;
        case CONSTANT:
            EXPECT_EQ(peak(s, 0, s.size()), SSG_FULL) << label;
            EXPECT_EQ(mean, SSG_FULL) << label;
            break;
        case AND_OF_BOTH:
            EXPECT_NEAR(mean, SSG_FULL / 4, SSG_FULL * 0.03) << label;
            break;
        }
    }
}

TEST(YmSsg, FixedVolumesStepByAbout3Decibels) {
    ym_fixture f;
    f.w0(0x07, 0x3F); // both inputs held high: the output is the volume itself
    double above = 0;
    for (int level = 15; level >= 0; level--) {
        f.w0(0x08, static_cast<uint8_t>(level));
        double out = ym_fixture::pick(f.run(2), OUT_SSG)[1];
        if (level == 15) {
            EXPECT_EQ(out, SSG_FULL);
        } else if (level == 0) {
            EXPECT_EQ(out, 0);
        } else if (level > 1) { // the chip's curve: steps of 2.4-4 dB, wider at the very bottom
            EXPECT_NEAR(decibels(above / out), 3.1, 0.9) << "level " << level;
        }
        above = out;
    }
    // Channels add.
    f.w0(0x08, 0x0F);
    f.w0(0x09, 0x0F);
    f.w0(0x0A, 0x0D);
    EXPECT_NEAR(ym_fixture::pick(f.run(2), OUT_SSG)[1], 2 * SSG_FULL + ssg_level(27), 2.0);
}

TEST(YmSsg, EnvelopeShapesFollowTheDatasheet) {
    // Per shape, what each of the first four cycles does: d = fall from 31
    // to 0, a = rise from 0 to 31, L = stay at 0, H = stay at 31.
    const char* shapes[16] = {"dLLL", "dLLL", "dLLL", "dLLL", "aLLL", "aLLL", "aLLL", "aLLL",
                              "dddd", "dLLL", "dada", "dHHH", "aaaa", "aHHH", "adad", "aLLL"};
    constexpr uint32_t EP = 18;        // a step every 36 SSG ticks: four frames
    constexpr size_t FRAMES_PER_STEP = 4;
    for (int shape = 0; shape < 16; shape++) {
        ym_fixture f;
        f.w0(0x07, 0x3F);
        f.w0(0x08, 0x10); // channel A follows the envelope
        f.w0(0x0B, EP);
        f.w0(0x0C, 0);
        f.w0(0x0D, static_cast<uint8_t>(shape));
        std::vector<double> s = ym_fixture::pick(f.run(4 * 32 * FRAMES_PER_STEP), OUT_SSG);
        for (size_t step = 0; step < 4 * 32; step++) {
            int position = static_cast<int>(step % 32);
            int expected = 0;
            switch (shapes[shape][step / 32]) {
            case 'd': expected = 31 - position; break;
            case 'a': expected = position; break;
            case 'L': expected = 0; break;
            case 'H': expected = 31; break;
            }
            double out = s[step * FRAMES_PER_STEP + 1];
            ASSERT_NEAR(out, ssg_level(expected), 1.0) << "shape " << shape << " step " << step;
        }
    }
}

TEST(YmSsg, EnvelopePeriodSetsTheCycleLength) {
    // A cycle of the saw-tooth shape 8 lasts 1024 x EP chip clocks.
    for (uint32_t ep : {1u, 100u, 1000u}) {
        ym_fixture f;
        f.w0(0x07, 0x3F);
        f.w0(0x08, 0x10);
        f.w0(0x0B, static_cast<uint8_t>(ep & 0xFF));
        f.w0(0x0C, static_cast<uint8_t>(ep >> 8));
        f.w0(0x0D, 0x08);
        double hz = YM_CLOCK / (1024.0 * ep);
        EXPECT_NEAR(measure_hz(centred(ym_fixture::pick(f.run(222222), OUT_SSG))), hz, hz * 0.01) << "EP " << ep;
    }
}

TEST(YmSsg, RegistersReadBackThroughOffsetOne) {
    // All eight bits as written; the unwired I/O ports read 0xFF, the ID
    // register 1, anything else 0.
    ym_fixture f;
    const uint8_t written[16] = {0x12, 0xFF, 0x34, 0xF0, 0x56, 0xFF, 0xFF, 0x2A,
                                 0xFF, 0xE0, 0xFF, 0x9A, 0xBC, 0xFF, 0x00, 0x00};
    for (uint8_t reg = 0; reg < 16; reg++) f.w0(reg, written[reg]);
    for (uint8_t reg = 0; reg < 16; reg++) {
        f.chip.write(0, reg);
        EXPECT_EQ(f.chip.read(1), reg < 14 ? written[reg] : 0xFF) << "register " << int(reg);
    }
    const std::pair<uint8_t, uint8_t> others[] = {{0x24, 0}, {0x10, 0}, {0xFF, 1}};
    for (const auto& [reg, value] : others) {
        f.chip.write(0, reg);
        EXPECT_EQ(f.chip.read(1), value) << "register " << int(reg);
    }
    f.chip.write(2, 0x01);
    EXPECT_EQ(f.chip.read(1), 0) << "bank-1 address";
}

} // namespace
