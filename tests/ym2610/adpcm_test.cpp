// ADPCM-A and ADPCM-B: samples made by our encoder decode back to the
// original within the codec's error, stop at their end address and raise
// their end flags; flag reset and mask; ADPCM-B repeat and delta-N; levels
// and panning; the sample-memory reads the chip makes.
#include <gtest/gtest.h>

#include "sound/ym2610/adpcm_encode.h"
#include "ym_test_support.h"

namespace {

constexpr double ADPCM_A_RATE = YM_CLOCK / 432.0;
// At full volume the output is the 12-bit sample x 16 x 15/32: the 16-bit input x 15/32.
constexpr double ADPCM_A_FULL_GAIN = 15.0 / 32;

// A test signal: two tones and a slow sweep, at about two thirds of full scale.
std::vector<int16_t> test_signal(size_t count, double rate) {
    std::vector<int16_t> s(count);
    double phase = 0;
    for (size_t i = 0; i < count; i++) {
        double t = static_cast<double>(i) / rate;
        phase += 2 * M_PI * (200 + 1800 * static_cast<double>(i) / static_cast<double>(count)) / rate;
        s[i] = static_cast<int16_t>(12000 * std::sin(2 * M_PI * 440 * t) + 9000 * std::sin(phase));
    }
    return s;
}

// Encodes the samples into the ROM at `block` (256-byte units); returns the
// number of blocks used.
uint32_t place_sample(test_interface& intf, uint32_t block, const std::vector<int16_t>& pcm, bool adpcm_b) {
    size_t bytes = (pcm.size() + 1) / 2;
    size_t blocks = (bytes + ADPCM_BLOCK_BYTES - 1) / ADPCM_BLOCK_BYTES;
    size_t base = static_cast<size_t>(block) * ADPCM_BLOCK_BYTES;
    if (intf.rom.size() < base + blocks * ADPCM_BLOCK_BYTES) intf.rom.resize(base + blocks * ADPCM_BLOCK_BYTES);
    // The rest of the last block: silence.
    std::vector<int16_t> padded(pcm);
    padded.resize(blocks * ADPCM_BLOCK_BYTES * 2, 0);
    if (adpcm_b)
        adpcm_b_encode(padded.data(), padded.size(), intf.rom.data() + base);
    else
        adpcm_a_encode(padded.data(), padded.size(), intf.rom.data() + base);
    return static_cast<uint32_t>(blocks);
}

// Signal-to-error ratio in dB of `decoded` against `original` x gain.
double snr_db(const std::vector<double>& decoded, const std::vector<int16_t>& original, double gain) {
    double signal = 0, error = 0;
    for (size_t i = 0; i < original.size() && i < decoded.size(); i++) {
        double want = original[i] * gain;
        signal += want * want;
        error += (decoded[i] - want) * (decoded[i] - want);
    }
    return 10 * std::log10(signal / error);
}

// --- ADPCM-A ---

void adpcm_a_setup(ym_fixture& f, int channel, uint32_t start_block, uint32_t end_block, uint8_t control = 0xDF) {
    f.w1(0x01, 0x3F);
    f.w1(static_cast<uint8_t>(0x08 + channel), control);
    f.w1(static_cast<uint8_t>(0x10 + channel), static_cast<uint8_t>(start_block & 0xFF));
    f.w1(static_cast<uint8_t>(0x18 + channel), static_cast<uint8_t>(start_block >> 8));
    f.w1(static_cast<uint8_t>(0x20 + channel), static_cast<uint8_t>(end_block & 0xFF));
    f.w1(static_cast<uint8_t>(0x28 + channel), static_cast<uint8_t>(end_block >> 8));
}

// One value per ADPCM-A sample period, starting `phase` frames in.
std::vector<double> every_third(const std::vector<ym2610::output>& out, int which, size_t phase) {
    std::vector<double> v;
    for (size_t i = phase; i < out.size(); i += 3) v.push_back(out[i].data[which]);
    return v;
}

// The ADPCM-A clock runs on its own, so a key-on lands anywhere in its three
// frames: the best of the three phases (and of a one-sample delay).
double best_adpcm_a_snr(const std::vector<ym2610::output>& out, int which, const std::vector<int16_t>& pcm) {
    double best = -100;
    for (size_t phase = 0; phase < 3; phase++) {
        std::vector<double> v = every_third(out, which, phase);
        for (size_t delay = 0; delay < 2; delay++)
            best = std::fmax(best, snr_db(std::vector<double>(v.begin() + static_cast<long>(delay), v.end()), pcm,
                                          ADPCM_A_FULL_GAIN));
    }
    return best;
}

TEST(YmAdpcmA, DecodesOurEncodingAndStopsAtTheEndWithItsFlag) {
    for (int channel : {0, 3, 5}) {
        ym_fixture f;
        std::vector<int16_t> pcm = test_signal(4096, ADPCM_A_RATE);
        uint32_t blocks = place_sample(f.intf, 0x100, pcm, false);
        ASSERT_EQ(blocks, 8u);
        adpcm_a_setup(f, channel, 0x100, 0x100 + blocks - 1);
        f.w1(0x00, static_cast<uint8_t>(1 << channel));
        size_t nibbles = blocks * ADPCM_BLOCK_BYTES * 2;
        std::vector<ym2610::output> out = f.run(nibbles * 3 - 3);
        EXPECT_EQ(f.chip.read(2), 0) << "no end flag while playing";
        EXPECT_GT(best_adpcm_a_snr(out, OUT_LEFT, pcm), 25.0) << "channel " << channel;
        EXPECT_EQ(ym_fixture::pick(out, OUT_LEFT), ym_fixture::pick(out, OUT_RIGHT));
        std::vector<ym2610::output> after = f.run(30);
        EXPECT_EQ(f.chip.read(2), 1 << channel) << "end flag";
        EXPECT_EQ(after.back().data[OUT_LEFT], 0);
        EXPECT_EQ(after.back().data[OUT_RIGHT], 0);
    }
}

TEST(YmAdpcmA, FlagControlClearsAndMasksTheEndFlags) {
    ym_fixture f;
    place_sample(f.intf, 0x10, std::vector<int16_t>(512, 1000), false);
    adpcm_a_setup(f, 1, 0x10, 0x10);
    adpcm_a_setup(f, 2, 0x10, 0x10);
    const size_t one_block = ADPCM_BLOCK_BYTES * 2 * 3 + 10;
    f.w1(0x00, 0x06);
    f.run(one_block);
    EXPECT_EQ(f.chip.read(2), 0x06);
    f.w0(0x1C, 0x02); // clears channel 1's flag and hides it
    EXPECT_EQ(f.chip.read(2), 0x04);
    f.w1(0x00, 0x06);
    f.run(one_block);
    EXPECT_EQ(f.chip.read(2), 0x04);
    f.w0(0x1C, 0x00); // lifts the mask: the end that came while hidden shows
    EXPECT_EQ(f.chip.read(2), 0x06);
    f.w0(0x1C, 0x06); // clears both
    f.w0(0x1C, 0x00);
    EXPECT_EQ(f.chip.read(2), 0x00);
}

TEST(YmAdpcmA, DumpStopsAChannelWithoutAFlag) {
    ym_fixture f;
    place_sample(f.intf, 0x10, test_signal(2048, ADPCM_A_RATE), false);
    adpcm_a_setup(f, 4, 0x10, 0x13);
    f.w1(0x00, 0x10);
    EXPECT_GT(rms(ym_fixture::pick(f.run(600), OUT_LEFT)), 500);
    f.w1(0x00, 0x80 | 0x10);
    // The last sample value stays until the unit's next clock, at most three frames.
    EXPECT_EQ(rms(ym_fixture::pick(f.run(9000), OUT_LEFT), 3), 0);
    EXPECT_EQ(f.chip.read(2), 0);
}

TEST(YmAdpcmA, LevelsAndPanning) {
    // Channel level IL and total level ATL add up to an attenuation: every
    // 8 steps halve the output, within them the gain runs 15/15 .. 8/15;
    // 63 steps and more are silent.
    const struct {
        uint8_t control, total;
        double left_db; // NAN: silent
        bool right;
    } cases[] = {
        {0xDF, 0x3F, 0.0, true},   {0x9F, 0x3F, 0.0, false},   {0x5F, 0x3F, NAN, true},
        {0xD7, 0x3F, -6.02, true}, {0xDF, 0x2F, -12.04, true}, {0xD7, 0x2F, -18.06, true},
        {0xDE, 0x3F, -0.60, true}, {0xDF, 0x39, -4.44, true},  {0xC0, 0x1F, NAN, false},
    };
    ym_fixture reference;
    place_sample(reference.intf, 0x10, test_signal(2048, ADPCM_A_RATE), false);
    adpcm_a_setup(reference, 0, 0x10, 0x13);
    reference.w1(0x00, 0x01);
    double full = rms(ym_fixture::pick(reference.run(3000), OUT_LEFT));
    for (const auto& c : cases) {
        ym_fixture f;
        place_sample(f.intf, 0x10, test_signal(2048, ADPCM_A_RATE), false);
        adpcm_a_setup(f, 0, 0x10, 0x13, c.control);
        f.w1(0x01, c.total);
        f.w1(0x00, 0x01);
        std::vector<ym2610::output> out = f.run(3000);
        double left = rms(ym_fixture::pick(out, OUT_LEFT)), right = rms(ym_fixture::pick(out, OUT_RIGHT));
        if (std::isnan(c.left_db))
            EXPECT_EQ(left, 0);
        else
            EXPECT_NEAR(decibels(left / full), c.left_db, 0.3) << std::hex << int(c.control) << " " << int(c.total);
        EXPECT_EQ(right > 0, c.right);
    }
}

// --- ADPCM-B ---

void adpcm_b_setup(ym_fixture& f, uint32_t start_block, uint32_t end_block, uint32_t delta_n, uint8_t level = 0xFF,
                   uint8_t pan = 0xC0) {
    f.w0(0x11, pan);
    f.w0(0x12, static_cast<uint8_t>(start_block & 0xFF));
    f.w0(0x13, static_cast<uint8_t>(start_block >> 8));
    f.w0(0x14, static_cast<uint8_t>(end_block & 0xFF));
    f.w0(0x15, static_cast<uint8_t>(end_block >> 8));
    f.w0(0x19, static_cast<uint8_t>(delta_n & 0xFF));
    f.w0(0x1A, static_cast<uint8_t>(delta_n >> 8));
    f.w0(0x1B, level);
}

// First frame at which the ADPCM-B end flag reads set.
size_t frames_until_b_end(ym_fixture& f, size_t limit) {
    for (size_t i = 0; i < limit; i++) {
        f.run(1);
        if (f.chip.read(2) & 0x80) return i + 1;
    }
    return limit;
}

TEST(YmAdpcmB, DecodesOurEncodingAndStopsAtTheEndWithItsFlag) {
    ym_fixture f;
    std::vector<int16_t> pcm = test_signal(8192, YM_RATE);
    uint32_t blocks = place_sample(f.intf, 0x200, pcm, true);
    ASSERT_EQ(blocks, 16u);
    adpcm_b_setup(f, 0x200, 0x20F, 0xFFFF);
    f.w0(0x10, 0x80);
    std::vector<double> out = ym_fixture::pick(f.run(8192), OUT_LEFT);
    EXPECT_EQ(f.chip.read(2), 0);
    // One nibble per frame; the output follows the decoded value one frame
    // behind, scaled by 255 / 512.
    out.erase(out.begin());
    EXPECT_GT(snr_db(out, pcm, 255.0 / 512), 30.0);
    f.run(4);
    EXPECT_EQ(f.chip.read(2), 0x80);
    EXPECT_EQ(f.run(1)[0].data[OUT_LEFT], 0);
}

TEST(YmAdpcmB, DeltaNSetsThePlaybackRate) {
    // 4,096 nibbles take 4,096 x 65,536 / delta-N frames; the end shows as
    // the last one is fetched.
    for (uint32_t delta_n : {0x4000u, 0x8000u, 0xC000u}) {
        ym_fixture f;
        place_sample(f.intf, 0x20, test_signal(4096, YM_RATE), true);
        adpcm_b_setup(f, 0x20, 0x27, delta_n);
        f.w0(0x10, 0x80);
        double expected = 4096.0 * 65536 / delta_n;
        EXPECT_NEAR(static_cast<double>(frames_until_b_end(f, 40000)), expected, 2) << std::hex << delta_n;
    }
}

TEST(YmAdpcmB, RepeatStartsTheSampleAgain) {
    ym_fixture f;
    place_sample(f.intf, 0x20, test_signal(1024, YM_RATE), true);
    adpcm_b_setup(f, 0x20, 0x21, 0x8000);
    f.w0(0x10, 0x90); // start with repeat
    const size_t length = 1024 * 2; // frames per pass at half rate
    std::vector<double> out = ym_fixture::pick(f.run(4 * length), OUT_LEFT);
    EXPECT_EQ(f.chip.read(2) & 0x80, 0) << "no end is flagged while repeating";
    EXPECT_GT(rms(out, 100, length - 100), 1000);
    // From the first loop on, each pass starts with the sample's last nibble
    // on a fresh decoder; the passes after it are all alike.
    for (size_t i = length + 100; i < 2 * length + 100; i++) ASSERT_EQ(out[i + length], out[i]) << "frame " << i;
    // Reset (control bit 0) stops it.
    f.w0(0x10, 0x01);
    EXPECT_EQ(rms(ym_fixture::pick(f.run(100), OUT_LEFT)), 0);
}

TEST(YmAdpcmB, LevelAndPanning) {
    const struct {
        uint8_t level, pan;
        double left_db; // NAN: silent
        bool right;
    } cases[] = {{0xFF, 0xC0, 0.0, true}, {0x80, 0xC0, -6.0, true}, {0xFF, 0x80, 0.0, false}, {0xFF, 0x40, NAN, true}};
    double full = 0;
    for (const auto& c : cases) {
        ym_fixture f;
        place_sample(f.intf, 0x20, test_signal(2048, YM_RATE), true);
        adpcm_b_setup(f, 0x20, 0x23, 0xFFFF, c.level, c.pan);
        f.w0(0x10, 0x80);
        std::vector<ym2610::output> out = f.run(2000);
        double left = rms(ym_fixture::pick(out, OUT_LEFT)), right = rms(ym_fixture::pick(out, OUT_RIGHT));
        if (full == 0) full = left;
        if (std::isnan(c.left_db))
            EXPECT_EQ(left, 0);
        else
            EXPECT_NEAR(decibels(left / full), c.left_db, 0.2);
        EXPECT_EQ(right > 0, c.right);
    }
}

TEST(YmAdpcm, FullScaleSignalsSurviveTheRoundTrip) {
    // ADPCM-A's accumulator wraps round at 12 bits: an encoder that leaned on
    // a clamp would turn these into noise. ADPCM-B's saturates.
    const size_t count = 4096;
    std::vector<int16_t> square(count), sine(count);
    for (size_t i = 0; i < count; i++) {
        square[i] = (i / 400) % 2 ? 32767 : -32768;
        sine[i] = static_cast<int16_t>(std::lround(32767 * std::sin(2 * M_PI * static_cast<double>(i) / 37.0)));
    }
    for (const std::vector<int16_t>* pcm : {&square, &sine}) {
        ym_fixture a;
        uint32_t blocks = place_sample(a.intf, 0x10, *pcm, false);
        adpcm_a_setup(a, 0, 0x10, 0x10 + blocks - 1);
        a.w1(0x00, 0x01);
        EXPECT_GT(best_adpcm_a_snr(a.run(count * 3), OUT_LEFT, *pcm), 15.0) << "ADPCM-A " << (pcm == &square ? "square" : "sine");

        ym_fixture b;
        blocks = place_sample(b.intf, 0x10, *pcm, true);
        adpcm_b_setup(b, 0x10, 0x10 + blocks - 1, 0xFFFF);
        b.w0(0x10, 0x80);
        std::vector<double> out = ym_fixture::pick(b.run(count + 1), OUT_LEFT);
        out.erase(out.begin());
        EXPECT_GT(snr_db(out, *pcm, 255.0 / 512), 12.0) << "ADPCM-B " << (pcm == &square ? "square" : "sine");
    }
}

// --- sample memory ---

TEST(YmAdpcm, ExternalReadsNameTheUnitAndWalkTheSample) {
    ym_fixture f;
    adpcm_a_setup(f, 3, 0x0123, 0x0124);
    adpcm_b_setup(f, 0x4567, 0x4567, 0x8000);
    f.intf.record_reads = true;
    f.w1(0x00, 0x08);
    f.w0(0x10, 0x80);
    f.run(2 * 256 * 2 * 3 + 10);
    std::vector<uint32_t> a, b;
    for (const auto& [access, address] : f.intf.reads) {
        if (access == YM_ACCESS_ADPCM_A)
            a.push_back(address);
        else if (access == YM_ACCESS_ADPCM_B)
            b.push_back(address);
        else
            ADD_FAILURE() << "access class " << access;
    }
    ASSERT_EQ(a.size(), 512u);
    for (uint32_t i = 0; i < 512; i++) ASSERT_EQ(a[i], 0x012300u + i);
    ASSERT_EQ(b.size(), 256u);
    for (uint32_t i = 0; i < 256; i++) ASSERT_EQ(b[i], 0x456700u + i);
    EXPECT_EQ(f.chip.read(2), 0x88);
}

} // namespace
