// The raster timer driven by the frame loop's run_machine_until, with the
// processor stopped so that only time passes: every expiry fires at its own
// cycle, a periodic timer keeps its schedule, and the vertical-blank arming
// counts from the vertical blank.
#include <gtest/gtest.h>

#include <cstdint>

#include "app/app.h"
#include "exec/cpu.h"
#include "video/video.h"
#include "video/video_internal.h"

namespace {

constexpr uint32_t VIDEO_BASE = 0x3C0000;

class RasterTimerLoop : public ::testing::Test {
protected:
    void SetUp() override {
        cpu_state.cycles = 0;
        cpu_state.run_target = 0;
        cpu_state.pending_irq = 0;
        cpu_state.stopped = 1;  // STOP with every level masked: the dispatcher only moves time
        cpu_state.int_mask = 7;
        frame_start_cycle = 0;
        vreg_reset();
        run_watchdog_kick();
    }
    static void arm(uint16_t control, uint32_t reload) {
        vreg_write(VIDEO_BASE + 6, control);
        vreg_write(VIDEO_BASE + 8, (uint16_t)(reload >> 16));
        vreg_write(VIDEO_BASE + 0xA, (uint16_t)reload);
    }
};

TEST_F(RasterTimerLoop, PeriodicExpiriesFireAtTheirCycles) {
    cpu_state.cycles = 1000;
    arm(0xB0, 383);  // interrupt, armed by this write and by each expiry: every 768 cycles
    ASSERT_EQ(vreg_next_timer_event(), 1768);
    run_machine_until(1768);  // the slice ends exactly at the event, which fires
    EXPECT_EQ(cpu_state.cycles, 1768);
    EXPECT_EQ(cpu_state.pending_irq, IRQ_TIMER);
    EXPECT_EQ(vreg_next_timer_event(), 1768 + 768);

    cpu_state.pending_irq = 0;
    run_machine_until(1768 + 10 * 768 + 5);
    EXPECT_EQ(cpu_state.pending_irq, IRQ_TIMER);
    EXPECT_EQ(vreg_next_timer_event(), 1768 + 11 * 768);
}

TEST_F(RasterTimerLoop, OneShotStopsAndVerticalBlankRearms) {
    arm(0x70, 99);  // interrupt, armed by the write and by vertical blanks; no re-arm on expiry
    run_machine_until(10000);
    EXPECT_EQ(cpu_state.pending_irq, IRQ_TIMER);
    EXPECT_EQ(vreg_next_timer_event(), INT64_MAX);

    // The vertical blank of the frame loop: 574 cycles into scanline 240.
    int64_t vblank_cycle = 240 * CYCLES_PER_LINE + 574;
    run_machine_until(vblank_cycle);
    vreg_vblank();
    EXPECT_EQ(vreg_next_timer_event(), vblank_cycle + 200);
}

}  // namespace
