// Sound timing with the real Z80: frames per video frame, the timer IRQ as a
// level, the command NMI end to end, resets, the mix, the ring and the
// periodic "[audio] " line.
#include <climits>

#include "sound_test_support.h"

namespace {

constexpr int64_t T_STATES_PER_FRAME = CYCLES_PER_FRAME / CYCLES_PER_T_STATE;  // 67,584

class SoundTimingTest : public testing::Test {
protected:
    sound_roms roms;
    int16_t pulled[SAMPLE_RING_FRAMES][2];
    void SetUp() override {
        set_audio_trace(nullptr);
        roms.system = halting_program();
        roms.game = halting_program();
        start_sound(roms);
    }
    void TearDown() override { set_audio_trace(nullptr); }

    // The frame loop's end of frame j: run the Z80 to the frame end, pull.
    uint64_t end_frame(int64_t frame, uint64_t max = 4096) {
        cpu_state.cycles = (frame + 1) * CYCLES_PER_FRAME;
        sound_run_z80();
        return sound_pull_samples(pulled, max);
    }

    void load_game_program(std::initializer_list<std::pair<uint16_t, std::vector<uint8_t>>> pieces) {
        roms.game.assign(0x20000, 0);
        for (const auto& piece : pieces) {
            memcpy(roms.game.data() + piece.first, piece.second.data(), piece.second.size());
        }
        start_sound(roms, 0);
    }
};

TEST_F(SoundTimingTest, EachFramePulls938Or939AndNoneAreLost) {
    uint64_t total = 0;
    for (int64_t frame = 0; frame < 12; frame++) {
        uint64_t n = end_frame(frame);
        EXPECT_TRUE(n == 938 || n == 939) << "frame " << frame << ": " << n;
        total += n;
    }
    EXPECT_EQ((int64_t)total, sound_clock / T_STATES_PER_SAMPLE);
    EXPECT_EQ(sample_ring.ring_count, 0u);
    // A halted Z80 with interrupts off still moves 4 T-states per step.
    EXPECT_TRUE(sound_cpu.control & Z80_HALTED);
    EXPECT_EQ(sound_clock, 12 * T_STATES_PER_FRAME);
}

TEST_F(SoundTimingTest, RingKeepsTheNewest16384Frames) {
    sound_clock = 20000 * T_STATES_PER_SAMPLE;
    sound_generate_to_now();
    EXPECT_EQ(generated_frames, 20000);
    EXPECT_EQ(sample_ring.ring_count, 16384u);
    EXPECT_EQ(sample_ring.ring_read, 20000u % 16384u);  // just after the last frame written

    // A pull bounded by max, and then the rest; reading wraps around the storage.
    start_sound(roms);
    sound_clock = 5000 * T_STATES_PER_SAMPLE;
    sample_ring.ring_read = 14000;
    sound_generate_to_now();
    cpu_state.cycles = 0;  // the Z80 is already past the 68000: the pull runs nothing
    EXPECT_EQ(sound_pull_samples(pulled, 4096), 4096u);
    EXPECT_EQ(sample_ring.ring_count, 904u);
    EXPECT_EQ(sample_ring.ring_read, (14000u + 4096u) % 16384u);
    EXPECT_EQ(sound_pull_samples(pulled, 4096), 904u);
    EXPECT_EQ(sound_pull_samples(pulled, 4096), 0u);
}

TEST_F(SoundTimingTest, PullCopiesOldestFirstAcrossTheWrap) {
    for (uint64_t i = 0; i < SAMPLE_RING_FRAMES; i++) {
        sample_ring.frames[i][0] = (int16_t)i;
        sample_ring.frames[i][1] = (int16_t)-i;
    }
    sample_ring.ring_read = 16380;
    sample_ring.ring_count = 10;
    generated_frames = sound_clock / T_STATES_PER_SAMPLE;
    EXPECT_EQ(sound_pull_samples(pulled, 100), 10u);
    const int expected[] = {16380, 16381, 16382, 16383, 0, 1, 2, 3, 4, 5};
    for (int i = 0; i < 10; i++) {
        EXPECT_EQ(pulled[i][0], (int16_t)expected[i]);
        EXPECT_EQ(pulled[i][1], (int16_t)-expected[i]);
    }
}

TEST_F(SoundTimingTest, ResetJumpsBothClocksAndKeepsTheRing) {
    end_frame(0, 0);
    end_frame(1, 0);
    uint64_t held = sample_ring.ring_count;
    EXPECT_EQ(held, (uint64_t)(2 * T_STATES_PER_FRAME / T_STATES_PER_SAMPLE));
    cpu_state.cycles += 300000;  // time that passes before the reset, never generated
    sound_select_rom(1);
    sound_reset();
    EXPECT_EQ(sound_clock, cpu_state.cycles / 3);
    EXPECT_EQ(generated_frames, sound_clock / 72);
    EXPECT_EQ(sample_ring.ring_count, held);
    int64_t generated_at_reset = generated_frames;
    uint64_t n = end_frame(3, 16384);
    EXPECT_EQ(n, held + (uint64_t)(generated_frames - generated_at_reset));
}

TEST_F(SoundTimingTest, MixWeightsAndClamp) {
    struct mix_case {
        int32_t fm, ssg;
        int16_t out;
    };
    const mix_case cases[] = {
        {40000, 0, 32767},        // 39,200 clamped
        {-40000, 0, -32768},
        {-1, 1, 0},               // (-98 + 84) / 100 truncates toward zero
        {100, 100, 182},
        {-100, -1, -98},
        {0, -39010, -32768},
        {0, -39011, -32768},      // -32,769 clamped
        {INT32_MAX, INT32_MAX, 32767},  // no wrap-around for outsized input
        {INT32_MIN, 0, -32768},
    };
    for (const mix_case& c : cases) {
        EXPECT_EQ(ym_mix_sample(c.fm, c.ssg), c.out) << c.fm << " " << c.ssg;
    }
}

// Timer A every 7,200 T-states with its IRQ enabled; the handler counts in RAM
// and clears the flag. Were the level not dropped by the flag reset, or were
// the flag set more than once per overflow, the count would be far off.
TEST_F(SoundTimingTest, TimerIrqIsALevelClearedByTheProgram) {
    load_game_program({
        {0x0000, {0xF3,              // DI
                  0x31, 0x00, 0x00,  // LD SP,$0000
                  0xED, 0x56,        // IM 1
                  0x3E, 0x24, 0xD3, 0x04, 0x3E, 0xE7, 0xD3, 0x05,  // reg 24 = $E7
                  0x3E, 0x25, 0xD3, 0x04, 0x3E, 0x00, 0xD3, 0x05,  // reg 25 = 0: TA = 924
                  0x3E, 0x27, 0xD3, 0x04, 0x3E, 0x05, 0xD3, 0x05,  // reg 27 = load A, enable A
                  0xFB,              // EI
                  0x76,              // HALT
                  0x18, 0xFD}},      // JR back to the HALT
        {0x0038, {0xF5,              // PUSH AF
                  0x21, 0x00, 0xF8,  // LD HL,$F800
                  0x34,              // INC (HL)
                  0x3E, 0x27, 0xD3, 0x04, 0x3E, 0x15, 0xD3, 0x05,  // reg 27 = keep A, reset its flag
                  0xF1,              // POP AF
                  0xFB,              // EI
                  0xED, 0x4D}},      // RETI
    });
    end_frame(2, 16384);
    // 3 frames of 67,584 T-states hold 28 periods of 7,200 after the start.
    EXPECT_EQ(sound_ram[0], 28);
    EXPECT_EQ(irq_entry_count, 28);
    EXPECT_EQ(ym_mirror.ym_timer_control, 0x15);
}

// The NMI handler answers each command with command + 1.
TEST_F(SoundTimingTest, CommandNmiAndReplyEndToEnd) {
    load_game_program({
        {0x0000, {0xF3,              // DI
                  0x31, 0x00, 0x00,  // LD SP,$0000
                  0xD3, 0x08,        // OUT ($08),A: command NMIs on
                  0x76,              // HALT
                  0x18, 0xFD}},      // JR back to the HALT
        {0x0066, {0xF5,              // PUSH AF
                  0xDB, 0x00,        // IN A,($00)
                  0x3C,              // INC A
                  0xD3, 0x0C,        // OUT ($0C),A
                  0xF1,              // POP AF
                  0xED, 0x45}},      // RETN
    });
    cpu_state.cycles = 3000;
    sound_write_command(0x41);
    cpu_state.cycles = 6000;
    EXPECT_EQ(sound_read_reply(), 0x42);
    EXPECT_EQ(nmi_entry_count, 1);

    // Two commands at one moment: one NMI, and the handler sees the second.
    cpu_state.cycles = 9000;
    sound_write_command(0x10);
    sound_write_command(0x20);
    cpu_state.cycles = 12000;
    EXPECT_EQ(sound_read_reply(), 0x21);
    EXPECT_EQ(nmi_entry_count, 2);
    EXPECT_EQ(nmi_line, 0);
}

TEST_F(SoundTimingTest, PeriodicTraceLineEverySixtyFrames) {
    set_audio_trace("");
    start_sound(roms);
    testing::internal::CaptureStderr();
    end_frame(58, 0);
    end_frame(59, 0);  // the pull that ends frame 59 sees f = 60
    sound_pull_samples(pulled, 4096);  // same f again: nothing
    end_frame(60);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[audio] f=60 pc=0002 bios=1 banks=0F000/0E000/0C000/08000 cmd=00 rpy=00 "
              "ring=16384 n=56320 ym=00 ctrl=00 ip=0 w=0 key=0 irq=0 nmi=0\n");
}

}  // namespace
