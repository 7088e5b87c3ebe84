// The chip connection: timer periods and catch-up on the sound clock, the
// register 0x27 rules, the IRQ level, the port 4/5 reads from the mirror, the
// sample-ROM address space, and the "[ym] " trace line.
#include <climits>

#include "sound_test_support.h"

namespace {

class ChipTest : public testing::Test {
protected:
    sound_roms roms;
    void SetUp() override {
        set_audio_trace(nullptr);
        roms.system = halting_program();
        roms.game = halting_program();
        start_sound(roms);
    }
    void TearDown() override { set_audio_trace(nullptr); }
};

void set_timer_a(int ta) {
    chip_write(0, 0x24, (uint8_t)(ta >> 2));
    chip_write(0, 0x25, (uint8_t)(ta & 3));
}

// Moves the sound clock alone and lets the timers follow.
void advance_clock_to(int64_t t_states) {
    sound_clock = t_states;
    ym_timers_catch_up();
}

TEST_F(ChipTest, TimerPeriodsOnTheSoundClock) {
    struct period_case {
        const char* name;
        int timer;  // 0 = A, 1 = B
        int value;  // TA (10 bits) or TB
        int64_t period;
    };
    const period_case cases[] = {
        {"TA 0", 0, 0, 73728},
        {"TA 1023", 0, 1023, 72},
        {"TA 512", 0, 512, 36864},
        {"TB 0", 1, 0, 294912},
        {"TB 255", 1, 255, 1152},
    };
    for (const period_case& c : cases) {
        SCOPED_TRACE(c.name);
        start_sound(roms);
        sound_clock = 1000;
        if (c.timer == 0) set_timer_a(c.value);
        else chip_write(0, 0x26, (uint8_t)c.value);
        chip_write(0, 0x27, c.timer == 0 ? 0x01 : 0x02);
        int64_t& deadline = c.timer == 0 ? timer_a_deadline : timer_b_deadline;
        uint8_t flag = c.timer == 0 ? 0x01 : 0x02;
        EXPECT_EQ(deadline, 1000 + c.period);
        advance_clock_to(1000 + c.period - 1);
        EXPECT_EQ(ym_mirror.timer_status, 0);
        advance_clock_to(1000 + c.period);
        EXPECT_EQ(ym_mirror.timer_status, flag);
        EXPECT_EQ(deadline, 1000 + 2 * c.period);
        EXPECT_EQ(c.timer == 0 ? timer_b_deadline : timer_a_deadline, INT64_MAX);
    }
}

TEST_F(ChipTest, CatchUpOverTwoPeriodsSetsTheFlagOnceAndAdvancesTwice) {
    set_timer_a(1000);  // 24 x 72 = 1,728 T-states
    chip_write(0, 0x27, 0x01);
    advance_clock_to(2 * 1728 + 5);
    EXPECT_EQ(ym_mirror.timer_status, 0x01);
    EXPECT_EQ(timer_a_deadline, 3 * 1728);
    // A new TA counts from the next overflow on, from the old deadline.
    set_timer_a(1012);  // 12 x 72 = 864
    advance_clock_to(3 * 1728);
    EXPECT_EQ(timer_a_deadline, 3 * 1728 + 864);
}

TEST_F(ChipTest, TimerControlRegisterCases) {
    set_timer_a(1000);
    chip_write(0, 0x26, 200);
    chip_write(0, 0x27, 0x0F);  // start both, enable both IRQs
    int64_t a = timer_a_deadline, b = timer_b_deadline;
    advance_clock_to(b);  // both have overflowed by now
    EXPECT_EQ(ym_mirror.timer_status, 0x03);
    a = timer_a_deadline;
    b = timer_b_deadline;

    // 0x15 while A runs: not restarted, A's flag cleared, B stopped (its start bit is clear).
    chip_write(0, 0x27, 0x15);
    EXPECT_EQ(timer_a_deadline, a);
    EXPECT_EQ(timer_b_deadline, INT64_MAX);
    EXPECT_EQ(ym_mirror.timer_status, 0x02);

    // B started anew from now with its current TB.
    sound_clock += 100;
    chip_write(0, 0x27, 0x17);
    EXPECT_EQ(timer_b_deadline, sound_clock + 56 * 1152);
    EXPECT_NE(timer_b_deadline, b);

    // 0x00 stops both and keeps the flags; the IRQ drops with the enables.
    ym_mirror.timer_status = 0x03;
    EXPECT_EQ(ym_irq_level(), 1);
    chip_write(0, 0x27, 0x00);
    EXPECT_EQ(timer_a_deadline, INT64_MAX);
    EXPECT_EQ(timer_b_deadline, INT64_MAX);
    EXPECT_EQ(ym_mirror.timer_status, 0x03);
    EXPECT_EQ(ym_irq_level(), 0);

    // 0x30 resets both flags; a bank-1 write of 0x27 does nothing to the timers.
    chip_write(1, 0x27, 0x3F);
    EXPECT_EQ(ym_mirror.timer_status, 0x03);
    EXPECT_EQ(ym_mirror.ym_timer_control, 0x00);
    EXPECT_EQ(timer_a_deadline, INT64_MAX);
    chip_write(0, 0x27, 0x30);
    EXPECT_EQ(ym_mirror.timer_status, 0x00);
}

TEST_F(ChipTest, IrqLevelFollowsFlagsAndEnables) {
    struct level_case {
        uint8_t status;
        uint8_t control;
        int level;
    };
    const level_case cases[] = {
        {0x00, 0x0C, 0}, {0x01, 0x00, 0}, {0x01, 0x04, 1}, {0x01, 0x08, 0},
        {0x02, 0x08, 1}, {0x02, 0x04, 0}, {0x03, 0x08, 1}, {0x03, 0xF3, 0},
    };
    for (const level_case& c : cases) {
        ym_mirror.timer_status = c.status;
        ym_mirror.ym_timer_control = c.control;
        EXPECT_EQ(ym_irq_level(), c.level) << (int)c.status << " " << (int)c.control;
    }
}

TEST_F(ChipTest, PortReadsFromTheMirror) {
    chip_write(0, 0x24, 0xAB);
    EXPECT_EQ(snd_port_in(&sound_cpu, 0x05), 0xAB);
    snd_port_out(&sound_cpu, 0x06, 0x24);  // bank-1 address: port 5 still reads bank 0
    snd_port_out(&sound_cpu, 0x07, 0x11);
    EXPECT_EQ(snd_port_in(&sound_cpu, 0x05), 0xAB);
    EXPECT_EQ(ym_mirror.registers[1][0x24], 0x11);

    // Port 4: the timer flags, caught up at the read.
    set_timer_a(1023);
    chip_write(0, 0x27, 0x01);
    EXPECT_EQ(snd_port_in(&sound_cpu, 0x04), 0x00);
    sound_clock += 72;
    EXPECT_EQ(snd_port_in(&sound_cpu, 0x04), 0x01);
    EXPECT_EQ(snd_port_in(&sound_cpu, 0x14), 0x01);  // decoded by the low 4 bits
}

TEST_F(ChipTest, WriteCountersForTheTrace) {
    chip_write(0, 0x28, 0xF1);
    chip_write(0, 0x28, 0x01);
    chip_write(0, 0x30, 0x01);
    chip_write(1, 0x28, 0x01);  // bank 1: not counted
    EXPECT_EQ(ym_write_count, 3);
    EXPECT_EQ(ym_key_count, 2);
}

TEST_F(ChipTest, TimerTraceLine) {
    set_audio_trace("1");
    start_sound(roms);
    chip_write(0, 0x24, 0x80);
    chip_write(0, 0x25, 0x02);
    chip_write(0, 0x26, 0x40);
    sound_clock = 12345;
    cpu_state.cycles = 3 * CYCLES_PER_FRAME;
    testing::internal::CaptureStderr();
    chip_write(0, 0x27, 0x15);
    chip_write(0, 0x27, 0x3F);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[ym] f=3 timer ctrl 15 ctrl=00 status=00 ta=0280 tb=40 clock=12345 "
              "da=9223372036854775807 db=9223372036854775807\n"
              "[ym] f=3 timer ctrl 3F ctrl=15 status=00 ta=0280 tb=40 clock=12345 "
              "da=49065 db=9223372036854775807\n");
}

}  // namespace
