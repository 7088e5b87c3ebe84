// The chip object: timers through the interface, status flags and IRQ, CSM,
// busy, the address/data protocol, the SSG's frame averaging, output rate,
// full scale with the 16-bit clamp, and reset.
#include <gtest/gtest.h>

#include "sound/ym2610/adpcm_encode.h"
#include "ym_test_support.h"

namespace {

TEST(YmChip, TimersRunThroughTheInterfaceAndRaiseFlagsAndIrq) {
    ym_fixture f;
    f.intf.timers.clear();
    f.w0(0x24, 0x80); // TA = 0x80 << 2 | 2 = 514
    f.w0(0x25, 0x02);
    f.w0(0x26, 0x40); // TB = 64
    f.w0(0x27, 0x05); // load A, enable A
    ASSERT_EQ(f.intf.timers.size(), 1u);
    EXPECT_EQ(f.intf.timers[0], std::make_pair(0u, (1024 - 514) * 144));
    EXPECT_EQ(f.chip.read(0), 0);
    EXPECT_TRUE(f.intf.irqs.empty());

    f.intf.engine->engine_timer_expired(0);
    EXPECT_EQ(f.chip.read(0), 0x01);
    EXPECT_EQ(f.intf.irqs, std::vector<bool>{true});
    EXPECT_EQ(f.intf.timers.back(), std::make_pair(0u, (1024 - 514) * 144)) << "reloaded";

    f.w0(0x27, 0x0F); // load and enable both; A keeps running
    EXPECT_EQ(f.intf.timers.back(), std::make_pair(1u, (256 - 64) * 144 * 16));
    EXPECT_EQ(f.intf.timers.size(), 3u);
    f.intf.engine->engine_timer_expired(1);
    EXPECT_EQ(f.chip.read(0), 0x03);

    f.w0(0x27, 0x1F); // reset A's flag: B's keeps the IRQ up
    EXPECT_EQ(f.chip.read(0), 0x02);
    EXPECT_EQ(f.intf.irqs, std::vector<bool>{true});
    f.w0(0x27, 0x2F);
    EXPECT_EQ(f.chip.read(0), 0x00);
    EXPECT_EQ(f.intf.irqs, (std::vector<bool>{true, false}));

    f.w0(0x27, 0x00); // stop both
    EXPECT_EQ(f.intf.timers[f.intf.timers.size() - 2], std::make_pair(0u, -1));
    EXPECT_EQ(f.intf.timers.back(), std::make_pair(1u, -1));
}

TEST(YmChip, TimerWithoutEnableRaisesNoFlag) {
    ym_fixture f;
    f.w0(0x27, 0x03); // load both, enable neither
    f.intf.engine->engine_timer_expired(0);
    f.intf.engine->engine_timer_expired(1);
    EXPECT_EQ(f.chip.read(0), 0);
    EXPECT_TRUE(f.intf.irqs.empty());
}

TEST(YmChip, AStoppedTimerCannotOverflow) {
    ym_fixture f;
    f.w0(0x27, 0x0C); // enabled but not loaded
    f.intf.engine->engine_timer_expired(0);
    f.intf.engine->engine_timer_expired(1);
    EXPECT_EQ(f.chip.read(0), 0);
    EXPECT_TRUE(f.intf.irqs.empty());
}

TEST(YmChip, TimerPeriodLimits) {
    const struct {
        uint8_t a_high, a_low, b;
        int32_t a_clocks, b_clocks;
    } cases[] = {{0x00, 0x00, 0x00, 1024 * 144, 256 * 2304}, {0xFF, 0x03, 0xFF, 144, 2304}};
    for (const auto& c : cases) {
        ym_fixture f;
        f.w0(0x24, c.a_high);
        f.w0(0x25, c.a_low);
        f.w0(0x26, c.b);
        f.w0(0x27, 0x03);
        EXPECT_EQ(f.intf.timers[f.intf.timers.size() - 2], std::make_pair(0u, c.a_clocks));
        EXPECT_EQ(f.intf.timers.back(), std::make_pair(1u, c.b_clocks));
    }
}

TEST(YmChip, CsmModeKeysChannel3OnTimerA) {
    for (uint8_t mode : {0x81, 0x41}) {
        ym_fixture f;
        fm_sine_voice(f, 1, 618, 4); // the engine's third channel
        for (int op = 0; op < 4; op++) {
            fm_operator_voice v;
            v.tl = op == 0 ? 0 : 127;
            v.sl_rr = 0x0F;
            fm_set_operator(f, 1, op, v);
        }
        const uint8_t special[3][2] = {{0xAD, 0xA9}, {0xAE, 0xAA}, {0xAC, 0xA8}};
        for (const auto& r : special) {
            f.w0(r[0], (4 << 3) | (618 >> 8));
            f.w0(r[1], 618 & 0xFF);
        }
        f.w0(0x27, mode);
        EXPECT_EQ(rms(ym_fixture::pick(f.run(1000), OUT_LEFT)), 0);
        f.intf.engine->engine_timer_expired(0);
        double level = rms(ym_fixture::pick(f.run(300), OUT_LEFT));
        if (mode == 0x81)
            EXPECT_GT(level, 100) << "CSM keys on";
        else
            EXPECT_EQ(level, 0) << "special mode alone does not";
        // The CSM key holds until the chip next looks at the keys, which
        // any FM register write makes it do; then the note dies away.
        f.w0(0x22, 0x00);
        EXPECT_EQ(rms(ym_fixture::pick(f.run(3000), OUT_LEFT), 2000), 0);
    }
}

TEST(YmChip, DataWritesMakeTheChipBusyAndStatusShowsIt) {
    ym_fixture f;
    f.intf.busy_calls = 0;
    f.chip.write(0, 0x22);
    EXPECT_EQ(f.intf.busy_calls, 0u);
    f.chip.write(1, 0x00);
    f.w1(0x01, 0x3F);
    EXPECT_EQ(f.intf.busy_calls, 2u);
    f.intf.busy = true;
    EXPECT_EQ(f.chip.read(0), 0x80);
    f.intf.busy = false;
    EXPECT_EQ(f.chip.read(0), 0x00);
}

TEST(YmChip, DataGoesToTheBankOfTheLatchedAddress) {
    ym_fixture f;
    f.chip.write(0, 0x08);
    f.chip.write(1, 0x0F); // SSG A volume
    f.chip.write(2, 0x08);
    f.chip.write(1, 0x0A); // bank-1 address latched: ignored
    f.chip.write(0, 0x08);
    EXPECT_EQ(f.chip.read(1), 0x0F);
    EXPECT_EQ(f.chip.read(3), 0);
}

TEST(YmChip, OutputRateIsOneFramePer144Clocks) {
    ym_fixture f;
    EXPECT_EQ(f.chip.sample_rate(8000000), 55555u);
    f.chip.set_fidelity(2);
    EXPECT_EQ(f.chip.sample_rate(8000000), 55555u);
}

TEST(YmChip, TheSsgOutputIsTheMeanOfTheClocksAFrameSpans) {
    // Tone A at period 0 flips at every SSG clock (4.5 to a frame): two
    // frames share nine clocks, the middle one counting half in each, so the
    // frames run 5/9, 5/9, 4/9, 4/9 of full level. Every fidelity gives the
    // same frames.
    std::vector<double> by_fidelity[3];
    for (int fidelity = 0; fidelity < 3; fidelity++) {
        ym_fixture f;
        f.chip.set_fidelity(fidelity);
        f.w0(0x07, 0x3E);
        f.w0(0x08, 0x0F);
        by_fidelity[fidelity] = ym_fixture::pick(f.run(100), OUT_SSG);
    }
    const double pattern[4] = {6067, 6067, 4853, 4853}; // 16,382 x 2/3 x 5/9 and 4/9, truncated
    for (size_t i = 0; i < 100; i++) ASSERT_EQ(by_fidelity[2][i], pattern[i % 4]) << "frame " << i;
    EXPECT_EQ(by_fidelity[0], by_fidelity[2]);
    EXPECT_EQ(by_fidelity[1], by_fidelity[2]);
}

TEST(YmChip, FullScaleOfEachUnit) {
    // FM carrier at 0 dB: the chip halves each carrier's 14-bit output.
    ym_fixture fm;
    fm_sine_voice(fm, 0, 618, 4);
    fm_key(fm, 0, 0x1);
    EXPECT_EQ(peak(ym_fixture::pick(fm.run(2000), OUT_LEFT), 0, 2000), 4084);
    // ADPCM-A and ADPCM-B fed the largest sample, at full volume.
    ym_fixture a;
    std::vector<int16_t> loud(2048, 32767);
    a.intf.rom.resize(0x2000);
    adpcm_a_encode(loud.data(), loud.size(), a.intf.rom.data() + 0x1000);
    adpcm_b_encode(loud.data(), loud.size(), a.intf.rom.data());
    a.w1(0x01, 0x3F);
    a.w1(0x08, 0xDF);
    a.w1(0x10, 0x10);
    a.w1(0x20, 0x13);
    a.w1(0x00, 0x01);
    EXPECT_NEAR(peak(ym_fixture::pick(a.run(6000), OUT_LEFT), 0, 6000), 15352, 8);
    // Six of them together are clamped to 16 bits inside the chip.
    for (uint8_t c = 1; c < 6; c++) {
        a.w1(static_cast<uint8_t>(0x08 + c), 0xDF);
        a.w1(static_cast<uint8_t>(0x10 + c), 0x10);
        a.w1(static_cast<uint8_t>(0x20 + c), 0x13);
    }
    a.w1(0x00, 0x3F);
    EXPECT_EQ(peak(ym_fixture::pick(a.run(6000), OUT_LEFT), 0, 6000), 32767);
    ym_fixture b;
    b.intf.rom = a.intf.rom;
    b.w0(0x11, 0xC0);
    b.w0(0x14, 0x03);
    b.w0(0x19, 0xFF);
    b.w0(0x1A, 0xFF);
    b.w0(0x1B, 0xFF);
    b.w0(0x10, 0x80);
    EXPECT_EQ(peak(ym_fixture::pick(b.run(2000), OUT_LEFT), 0, 2000), 16319);
    // Three SSG channels at full volume.
    ym_fixture ssg;
    ssg.w0(0x07, 0x3F);
    for (uint8_t reg = 0x08; reg <= 0x0A; reg++) ssg.w0(reg, 0x0F);
    EXPECT_EQ(ssg.run(2)[1].data[OUT_SSG], 32764);
}

TEST(YmChip, ResetClearsEverything) {
    ym_fixture f;
    // FM note, SSG tone, ADPCM-A and ADPCM-B playing, timers running, flags up.
    fm_sine_voice(f, 2, 618, 4);
    fm_key(f, 2, 0xF);
    f.w0(0x22, 0x0F);
    f.w0(0x00, 0x40);
    f.w0(0x07, 0x38);
    f.w0(0x08, 0x1F);
    f.w0(0x0D, 0x0E);
    f.intf.rom.assign(0x2000, 0x77);
    f.w1(0x01, 0x3F);
    f.w1(0x08, 0xDF);
    f.w1(0x20, 0x10);
    f.w1(0x00, 0x01);
    f.w0(0x11, 0xC0);
    f.w0(0x14, 0x10);
    f.w0(0x19, 0xFF);
    f.w0(0x1A, 0xFF);
    f.w0(0x1B, 0xFF);
    f.w0(0x10, 0x90);
    f.w0(0x27, 0x0F);
    f.intf.engine->engine_timer_expired(0);
    f.run(2000);
    ASSERT_NE(f.chip.read(0), 0);
    f.intf.timers.clear();
    f.intf.irqs.clear();

    f.chip.reset();
    EXPECT_EQ(f.intf.timers, (std::vector<std::pair<uint32_t, int32_t>>{{0u, -1}, {1u, -1}}));
    EXPECT_EQ(f.intf.irqs, std::vector<bool>{false});
    EXPECT_EQ(f.chip.read(0), 0);
    EXPECT_EQ(f.chip.read(2), 0);
    for (uint8_t reg = 0; reg < 14; reg++) {
        f.chip.write(0, reg);
        EXPECT_EQ(f.chip.read(1), 0) << "SSG register " << int(reg);
    }
    for (const ym2610::output& o : f.run(20000)) {
        ASSERT_EQ(o.data[0], 0);
        ASSERT_EQ(o.data[1], 0);
        ASSERT_EQ(o.data[2], 0);
    }
    // Timer expiries reported late by the owner find the flags disabled.
    f.intf.engine->engine_timer_expired(1);
    EXPECT_EQ(f.chip.read(0), 0);
    // Keying after reset finds the reset voice: attack rate 0 never sounds.
    f.w0(0x28, 0xF1);
    EXPECT_EQ(rms(ym_fixture::pick(f.run(2000), OUT_LEFT)), 0);
}

TEST(YmChip, GenerateFillsManyFramesAtOnceAsOneAtATime) {
    ym_fixture a, b;
    for (ym_fixture* f : {&a, &b}) {
        fm_sine_voice(*f, 0, 700, 5);
        fm_key(*f, 0, 0x1);
        f->w0(0x00, 0x90);
        f->w0(0x07, 0x36);
        f->w0(0x08, 0x0C);
    }
    std::vector<ym2610::output> batch = a.run(3000);
    for (size_t i = 0; i < batch.size(); i++) {
        ym2610::output one;
        b.chip.generate(&one);
        ASSERT_EQ(std::vector<int32_t>(one.data, one.data + 3), std::vector<int32_t>(batch[i].data, batch[i].data + 3))
            << "frame " << i;
    }
}

} // namespace
