// Video registers: the VRAM index rule and address stepping, register reads,
// the mode word with its raster line field, the raster timer's arming and
// expiry, the vertical blank and the interrupt acknowledge.
#include <gtest/gtest.h>

#include <cstdint>

#include "app/app.h"
#include "exec/cpu.h"
#include "video/video.h"
#include "video/video_internal.h"

namespace {

constexpr uint32_t VIDEO_BASE = 0x3C0000;
constexpr int64_t FAR_TARGET = INT64_MAX;

class VideoRegisters : public ::testing::Test {
protected:
    void SetUp() override {
        cpu_state.cycles = 0;
        cpu_state.pending_irq = 0;
        cpu_state.run_target = FAR_TARGET;
        frame_start_cycle = 0;
        vreg_reset();
    }
};

TEST_F(VideoRegisters, ResetThenDataWriteStoresWordZeroAndAllVramReadsSeeWordOne) {
    vram[1] = 0xBEEF;
    vreg_write(VIDEO_BASE + 2, 0x1234);
    EXPECT_EQ(vram[0], 0x1234);
    EXPECT_EQ(vram_address, 1);
    for (uint32_t offset : {0u, 2u, 8u, 0xAu}) EXPECT_EQ(vreg_read(VIDEO_BASE + offset), 0xBEEF) << offset;
    EXPECT_EQ(vram_address, 1);  // reads do not step
    vreg_write(VIDEO_BASE + 4, 0x0020);
    EXPECT_EQ(vreg_read(VIDEO_BASE + 4), 0x0020);
    EXPECT_EQ(vreg_read(VIDEO_BASE + 0xC), 0x0020);
    // The block repeats through $3DFFFF.
    vreg_write(0x3DFFF0, 0x0005);
    EXPECT_EQ(vram_address, 5);
}

TEST_F(VideoRegisters, DataWriteIndexRuleAndAddressStepping) {
    struct step_case {
        uint16_t address, modulo;
        uint32_t written_word;
        uint16_t next_address;
    };
    const step_case cases[] = {
        {0x0000, 0x0001, 0x0000, 0x0001},
        {0xFFFF, 0x0001, 0x87FF, 0x8000},  // upper region, low bits wrap, bit 15 kept
        {0x7FFF, 0x0001, 0x7FFF, 0x0000},  // lower region wraps to 0
        {0x8800, 0x0001, 0x8000, 0x8801},  // upper region mirrored every 2,048 words
        {0x1234, 0xFFFF, 0x1234, 0x1233},  // a modulo of 0xFFFF steps down
        {0x0000, 0xFFFF, 0x0000, 0x7FFF},
        {0x8000, 0xFFFF, 0x8000, 0xFFFF},
        {0x7000, 0x0020, 0x7000, 0x7020},  // fix map: one column to the right
        {0x7FF0, 0x0020, 0x7FF0, 0x0010},
    };
    for (const step_case& c : cases) {
        vreg_reset();
        vreg_write(VIDEO_BASE + 0, c.address);
        vreg_write(VIDEO_BASE + 4, c.modulo);
        vreg_write(VIDEO_BASE + 2, 0xA5A5);
        EXPECT_EQ(vram[c.written_word], 0xA5A5) << std::hex << c.address;
        EXPECT_EQ(vram_address, c.next_address) << std::hex << c.address;
        EXPECT_EQ(vram_index(c.next_address) < VRAM_WORDS, true);
    }
}

TEST_F(VideoRegisters, ModeWordCarriesRasterLineFieldAndAnimationCounter) {
    struct line_case {
        int64_t cycles_into_frame;
        uint8_t counter;
        uint16_t expected;
    };
    const line_case cases[] = {
        {10 * 768 + 200, 13, 0x8505},  // line 10: field 0x10A, counter & 7 = 5
        {0, 0, 0x8000},
        {255 * 768 + 767, 7, 0xFF87},  // line 255: field 0x1FF
        {256 * 768, 0, 0x7C00},        // line 256: field 0xF8
        {263 * 768 + 767, 0, 0x7F80},  // line 263: field 0xFF
        // Scanline 263 runs after the frame start has moved on: -767..-1 is line 0,
        // only exactly -768 reads as line -1.
        {-1, 0, 0x8000},
        {-767, 0, 0x8000},
        {-768, 0, 0x7F80},
    };
    for (const line_case& c : cases) {
        frame_start_cycle = 5 * CYCLES_PER_FRAME;
        cpu_state.cycles = frame_start_cycle + c.cycles_into_frame;
        anim_counter = c.counter;
        EXPECT_EQ(vreg_read(VIDEO_BASE + 6), c.expected) << c.cycles_into_frame;
        EXPECT_EQ(vreg_read(VIDEO_BASE + 0xE), c.expected) << c.cycles_into_frame;
    }
}

TEST_F(VideoRegisters, ModeWriteSetsFieldsWithoutTouchingCounterOrTimer) {
    anim_counter = 9;
    anim_countdown = 2;
    next_timer_event = 5000;
    vreg_write(VIDEO_BASE + 6, 0x03FF);
    EXPECT_EQ(anim_speed, 3);
    EXPECT_EQ(anim_disabled, 1);
    EXPECT_EQ(timer_control, 0xF0);
    EXPECT_EQ(anim_counter, 9);
    EXPECT_EQ(anim_countdown, 2);
    EXPECT_EQ(next_timer_event, 5000);
    EXPECT_EQ(cpu_state.run_target, FAR_TARGET);
    vreg_write(VIDEO_BASE + 0xE, 0x0000);  // offset E is ignored
    EXPECT_EQ(timer_control, 0xF0);
}

// How each trigger arms or leaves the timer. Reload is written high word then
// low word at `cycles`; the trigger follows.
TEST_F(VideoRegisters, TimerArmingTriggers) {
    enum trigger { RELOAD_LOW, HIGH_ONLY, VBLANK, FIRE };
    struct arm_case {
        const char* name;
        uint8_t control;
        uint32_t reload;
        trigger how;
        int64_t event_before;
        int64_t expected_event;
        int64_t expected_run_target;
        uint8_t expected_irq;
    };
    const int64_t now = 10000;
    const arm_case cases[] = {
        {"reload 0 arms 2 cycles later", 0x20, 0, RELOAD_LOW, INT64_MAX, now + 2, now + 2, 0},
        {"reload 16 arms 17 ticks later", 0x20, 16, RELOAD_LOW, INT64_MAX, now + 34, now + 34, 0},
        {"largest finite reload", 0x20, 0xFFFFFFFE, RELOAD_LOW, INT64_MAX, now + 2 * 0xFFFFFFFELL + 2,
         now + 2 * 0xFFFFFFFELL + 2, 0},
        {"reload ~0 stops, run target kept", 0x20, 0xFFFFFFFF, RELOAD_LOW, 7000, INT64_MAX, FAR_TARGET, 0},
        {"bit 5 clear leaves the event", 0x00, 16, RELOAD_LOW, 7000, 7000, FAR_TARGET, 0},
        {"high word alone never arms", 0x20, 0x00010000, HIGH_ONLY, INT64_MAX, INT64_MAX, FAR_TARGET, 0},
        {"vblank re-arms from its cycle", 0x40, 100, VBLANK, 7000, now + 202, now + 202, IRQ_VBLANK},
        {"vblank without bit 6 leaves it", 0x00, 100, VBLANK, 7000, 7000, FAR_TARGET, IRQ_VBLANK},
        // Expiries handled late (now > scheduled 9000) re-arm from the scheduled cycle.
        {"expiry with bits 4 and 7", 0x90, 100, FIRE, 9000, 9202, 9202, IRQ_TIMER},
        {"expiry with bit 7 only", 0x80, 100, FIRE, 9000, 9202, 9202, 0},
        {"expiry with bit 4 only stops", 0x10, 100, FIRE, 9000, INT64_MAX, FAR_TARGET, IRQ_TIMER},
        {"expiry with reload ~0 stops", 0x90, 0xFFFFFFFF, FIRE, 9000, INT64_MAX, FAR_TARGET, IRQ_TIMER},
    };
    for (const arm_case& c : cases) {
        SCOPED_TRACE(c.name);
        vreg_reset();
        cpu_state.pending_irq = 0;
        cpu_state.cycles = now;
        vreg_write(VIDEO_BASE + 6, c.control);
        vreg_write(VIDEO_BASE + 8, (uint16_t)(c.reload >> 16));
        next_timer_event = c.event_before;
        cpu_state.run_target = FAR_TARGET;
        switch (c.how) {
        case RELOAD_LOW: vreg_write(VIDEO_BASE + 0xA, (uint16_t)c.reload); break;
        case HIGH_ONLY: break;
        case VBLANK:
            timer_reload = c.reload;
            vreg_vblank();
            break;
        case FIRE:
            timer_reload = c.reload;
            vreg_timer_fire();
            break;
        }
        EXPECT_EQ(timer_reload, c.reload);
        EXPECT_EQ(vreg_next_timer_event(), c.expected_event);
        EXPECT_EQ(cpu_state.run_target, c.expected_run_target);
        EXPECT_EQ(cpu_state.pending_irq, c.expected_irq);
    }
}

TEST_F(VideoRegisters, PeriodicTimerKeepsItsScheduleWhenHandledLate) {
    vreg_write(VIDEO_BASE + 6, 0x90);
    vreg_write(VIDEO_BASE + 8, 0);
    vreg_write(VIDEO_BASE + 0xA, 383);  // one scanline: 384 ticks of 2 cycles
    next_timer_event = 768;
    int64_t expiries[4];
    for (int i = 0; i < 4; i++) {
        cpu_state.cycles = vreg_next_timer_event() + 13;  // every expiry seen 13 cycles late
        expiries[i] = vreg_next_timer_event();
        vreg_timer_fire();
    }
    EXPECT_EQ(expiries[0], 768);
    EXPECT_EQ(expiries[3], 4 * 768);
    // An event that is already due stays due: the frame loop fires it again.
    cpu_state.cycles = 10 * 768;
    vreg_timer_fire();
    EXPECT_LE(vreg_next_timer_event(), cpu_state.cycles);
}

TEST_F(VideoRegisters, VerticalBlankStepsAnimationCounterEverySpeedPlusOne) {
    vreg_write(VIDEO_BASE + 6, 0x0300);  // speed 3
    uint8_t seen[9];
    for (int i = 0; i < 9; i++) {
        vreg_vblank();
        seen[i] = anim_counter;
    }
    const uint8_t expected[9] = {1, 1, 1, 1, 2, 2, 2, 2, 3};
    for (int i = 0; i < 9; i++) EXPECT_EQ(seen[i], expected[i]) << i;
    EXPECT_EQ(cpu_state.pending_irq, IRQ_VBLANK);

    vreg_write(VIDEO_BASE + 6, 0x0308);  // stopped: neither counter nor countdown move
    uint8_t countdown = anim_countdown;
    vreg_vblank();
    EXPECT_EQ(anim_counter, 3);
    EXPECT_EQ(anim_countdown, countdown);

    vreg_write(VIDEO_BASE + 6, 0x0000);
    anim_counter = 255;
    anim_countdown = 0;
    vreg_vblank();
    EXPECT_EQ(anim_counter, 0);  // wraps modulo 256
}

TEST_F(VideoRegisters, AcknowledgeClearsSelectedPendingBits) {
    struct ack_case {
        uint16_t value;
        uint8_t pending_after;
    };
    const ack_case cases[] = {
        {0x0001, IRQ_VBLANK | IRQ_TIMER},  // bit 0: reset
        {0x0002, IRQ_VBLANK | IRQ_RESET},  // bit 1: timer
        {0x0004, IRQ_TIMER | IRQ_RESET},   // bit 2: vertical blank
        {0x0101, IRQ_VBLANK | IRQ_TIMER},  // a byte write of 0x01 arrives as 0x0101
        {0x0007, 0},
        {0xFFF8, IRQ_VBLANK | IRQ_TIMER | IRQ_RESET},
    };
    for (const ack_case& c : cases) {
        cpu_state.pending_irq = IRQ_VBLANK | IRQ_TIMER | IRQ_RESET;
        vreg_write(VIDEO_BASE + 0xC, c.value);
        EXPECT_EQ(cpu_state.pending_irq, c.pending_after) << std::hex << c.value;
    }
}

TEST_F(VideoRegisters, ResetRestoresRegistersButNotPendingInterrupts) {
    vreg_write(VIDEO_BASE + 6, 0xFFF8);
    vreg_write(VIDEO_BASE + 4, 7);
    vreg_write(VIDEO_BASE + 0, 0x1234);
    vreg_write(VIDEO_BASE + 2, 0x5555);
    vreg_write(VIDEO_BASE + 0xA, 5);
    anim_counter = 6;
    cpu_state.pending_irq = IRQ_TIMER;
    vreg_reset();
    EXPECT_EQ(vram[0x1234], 0);
    EXPECT_EQ(vram_address, 0);
    EXPECT_EQ(vram_modulo, 1);
    EXPECT_EQ(anim_speed | anim_countdown | anim_disabled | anim_counter | timer_control, 0);
    EXPECT_EQ(timer_reload, 0u);
    EXPECT_EQ(vreg_next_timer_event(), INT64_MAX);
    EXPECT_EQ(cpu_state.pending_irq, IRQ_TIMER);
}

}  // namespace
