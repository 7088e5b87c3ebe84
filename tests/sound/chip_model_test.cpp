// The chip object over our YM2610 model: the sample ROMs as one address
// space, the model's own timers kept silent, and the ADPCM status through the
// Z80's port 6.
#include "sound_test_support.h"

namespace {

constexpr uint32_t MB = 1 << 20;

class ChipModelTest : public testing::Test {
protected:
    sound_roms roms;
    void SetUp() override {
        set_audio_trace(nullptr);
        roms.system = halting_program();
        roms.game = halting_program();
    }
};

TEST_F(ChipModelTest, SampleRomsAreOneAddressSpaceEndToEnd) {
    roms.samples = {std::vector<uint8_t>(4 * MB, 0x11), std::vector<uint8_t>(4 * MB, 0x22),
                    std::vector<uint8_t>(2 * MB, 0x33)};
    roms.samples[2][0x100000] = 0x9A;
    roms.samples[1][4 * MB - 1] = 0x7E;
    start_sound(roms);
    struct read_case {
        uint32_t access_class;
        uint32_t address;
        uint8_t value;
    };
    const read_case cases[] = {
        {1, 0x000000, 0x11}, {2, 0x3FFFFF, 0x11}, {1, 0x400000, 0x22},
        {2, 0x7FFFFF, 0x7E}, {1, 0x900000, 0x9A}, {2, 0x900000, 0x9A},
        {1, 0x9FFFFF, 0x33}, {1, 0xA00000, 0x00}, {2, 0xFFFFFF, 0x00},
        {0, 0x000000, 0x00}, {3, 0x000000, 0x00},  // other access classes read nothing
    };
    for (const read_case& c : cases) {
        EXPECT_EQ(ym_sample_read(c.access_class, c.address), c.value)
            << c.access_class << " " << std::hex << c.address;
    }
}

TEST_F(ChipModelTest, SampleRomListIsCutAtEight) {
    for (int i = 0; i < 10; i++) roms.samples.push_back(std::vector<uint8_t>(16, (uint8_t)(i + 1)));
    // start_sound passes at most 8; hand the ninth and tenth over directly.
    start_sound(roms);
    const uint8_t* pointers[10];
    uint64_t sizes[10];
    for (int i = 0; i < 10; i++) {
        pointers[i] = roms.samples[i].data();
        sizes[i] = 16;
    }
    ym_create(pointers, sizes, 10);
    EXPECT_EQ(ym_sample_read(1, 7 * 16), 8);
    EXPECT_EQ(ym_sample_read(1, 8 * 16), 0);
    ym_create(pointers, sizes, 0);
    EXPECT_EQ(ym_sample_read(1, 0), 0);
}

// The model's timers are never started: its own status shows no timer flag
// however long it runs, while ours (port 4) counts.
TEST_F(ChipModelTest, ModelTimersStaySilent) {
    start_sound(roms);
    chip_write(0, 0x24, 0xFF);
    chip_write(0, 0x25, 0x03);  // TA 1023: every 72 T-states
    chip_write(0, 0x26, 0xFF);
    chip_write(0, 0x27, 0x0F);
    sound_clock = 100000;
    sound_generate_to_now();
    EXPECT_EQ(ym_read(0) & 0x03, 0);
    EXPECT_EQ(snd_port_in(&sound_cpu, 0x04), 0x03);
}

// An ADPCM-A sample of one block plays to its end; the end flag then shows at
// port 6, which first makes the samples up to now.
TEST_F(ChipModelTest, AdpcmEndFlagAtPort6) {
    roms.samples = {std::vector<uint8_t>(0x200, 0x08)};
    start_sound(roms);
    chip_write(1, 0x01, 0x3F);
    chip_write(1, 0x08, 0xDF);
    chip_write(1, 0x10, 0x01);  // block 1 only: 512 samples
    chip_write(1, 0x18, 0x00);
    chip_write(1, 0x20, 0x01);
    chip_write(1, 0x28, 0x00);
    chip_write(1, 0x00, 0x01);
    EXPECT_EQ(snd_port_in(&sound_cpu, 0x06) & 0x01, 0);
    // 512 samples at 8 MHz / 432 take 512 x 432 / 2 = 110,592 T-states.
    sound_clock += 120000;
    int64_t before = generated_frames;
    EXPECT_EQ(snd_port_in(&sound_cpu, 0x06) & 0x01, 0x01);
    EXPECT_EQ(generated_frames, before + 120000 / 72);
}

}  // namespace
