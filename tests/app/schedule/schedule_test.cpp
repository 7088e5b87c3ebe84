// The frame schedule and the watchdog, built alone from their own file with
// stand-ins for everything they call: a dispatcher that only moves the cycle
// counter (optionally past its target), a raster timer under the test's
// control, and a recorded machine reset.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "app/app_internal.h"
#include "bus/bus.h"
#include "exec/cpu.h"
#include "exec/exec.h"
#include "sound/sound.h"
#include "video/video.h"

cpu_state_t cpu_state;

namespace {

enum event_kind { DISPATCH, TIMER_FIRE, RESET, RENDER_LINE, VBLANK };

struct event {
    event_kind kind;
    int64_t cycles;       // the counter when it happened
    int64_t detail;       // dispatch target, or rendered line
    int64_t frame_start;  // frame_start_cycle when it happened
    int64_t deadline;     // watchdog_deadline when it happened
};

std::vector<event> events;
std::vector<std::string> reset_steps;               // the machine reset's calls, in order
int64_t timer_event;                                // what the fake timer reports
int64_t overshoot;                                  // cycles a slice runs past its end
std::function<void(int64_t)> during_dispatch;       // runs inside a slice
std::function<void()> on_timer_fire;                // re-arms the fake timer
bool rendered_into_frame_buffer_rows = true;

void record(event_kind kind, int64_t detail) {
    events.push_back({kind, cpu_state.cycles, detail, frame_start_cycle, watchdog_deadline});
}

void reset_step(const std::string& name) {
    reset_steps.push_back(name + " irq=" + std::to_string(cpu_state.pending_irq));
}

}  // namespace

// --- stand-ins ---

void exec_run_until(int64_t target) {
    record(DISPATCH, target);
    cpu_state.run_target = target;
    if (during_dispatch) during_dispatch(target);
    if (cpu_state.cycles < target) cpu_state.cycles = target + overshoot;
}
int64_t vreg_next_timer_event() { return timer_event; }
void vreg_timer_fire() {
    record(TIMER_FIRE, 0);
    timer_event = INT64_MAX;
    if (on_timer_fire) on_timer_fire();
}
void video_render_line(int line, uint32_t* out) {
    record(RENDER_LINE, line);
    if (out != frame_buffer[line]) rendered_into_frame_buffer_rows = false;
}
void vreg_vblank() { record(VBLANK, 0); }

void map_reset() {
    record(RESET, 0);
    reset_step("map_reset");
}
void vreg_reset() { reset_step("vreg_reset"); }
void palette_set_bank(int bank) { reset_step("palette_set_bank " + std::to_string(bank)); }
void video_set_fix_source(int source) { reset_step("video_set_fix_source " + std::to_string(source)); }
void sound_select_rom(int select) { reset_step("sound_select_rom " + std::to_string(select)); }
void sound_reset() { reset_step("sound_reset"); }
void cpu_reset() { reset_step("cpu_reset"); }

namespace {

std::vector<event> of_kind(event_kind kind) {
    std::vector<event> chosen;
    for (const event& e : events) {
        if (e.kind == kind) chosen.push_back(e);
    }
    return chosen;
}

std::vector<event_kind> kinds() {
    std::vector<event_kind> list;
    for (const event& e : events) list.push_back(e.kind);
    return list;
}

class ScheduleTest : public testing::Test {
protected:
    void SetUp() override {
        events.clear();
        reset_steps.clear();
        timer_event = INT64_MAX;
        overshoot = 0;
        during_dispatch = nullptr;
        on_timer_fire = nullptr;
        rendered_into_frame_buffer_rows = true;
        cpu_state.cycles = 0;
        frame_start_cycle = 0;
        watchdog_deadline = WATCHDOG_PERIOD;
    }
};

}  // namespace

TEST_F(ScheduleTest, MachineResetDropsPendingInterruptsThenResetsInOrder) {
    cpu_state.pending_irq = IRQ_VBLANK | IRQ_TIMER;
    run_machine_reset();
    // The processor comes last: it reads its vectors through the map reset first.
    const std::vector<std::string> expected = {
        "map_reset irq=4",
        "vreg_reset irq=4",
        "palette_set_bank 0 irq=4",
        "video_set_fix_source 1 irq=4",
        "sound_select_rom 1 irq=4",
        "sound_reset irq=4",
        "cpu_reset irq=4",
    };
    EXPECT_EQ(reset_steps, expected);
}

TEST_F(ScheduleTest, OneFrameRunsScanlineByScanline) {
    run_emulate_frame();

    std::vector<int64_t> expected_targets;
    for (int k = 1; k < LINES_PER_FRAME; k++) {
        expected_targets.push_back(CYCLES_PER_LINE * k);
        if (k == VBLANK_LINE) expected_targets.push_back(CYCLES_PER_LINE * VBLANK_LINE + VBLANK_DELAY);
    }
    expected_targets.push_back(CYCLES_PER_FRAME);
    std::vector<int64_t> targets;
    for (const event& e : of_kind(DISPATCH)) targets.push_back(e.detail);
    EXPECT_EQ(targets, expected_targets);

    std::vector<event> lines = of_kind(RENDER_LINE);
    ASSERT_EQ(lines.size(), (size_t)SCREEN_HEIGHT);
    for (int line = 0; line < SCREEN_HEIGHT; line++) {
        EXPECT_EQ(lines[line].detail, line);
        EXPECT_EQ(lines[line].cycles, CYCLES_PER_LINE * (line + FIRST_VISIBLE_LINE));
    }
    EXPECT_TRUE(rendered_into_frame_buffer_rows);

    std::vector<event> vblanks = of_kind(VBLANK);
    ASSERT_EQ(vblanks.size(), 1u);
    EXPECT_EQ(vblanks[0].cycles, 184894);

    // The last scanline runs with the next frame already begun.
    std::vector<event> slices = of_kind(DISPATCH);
    EXPECT_EQ(slices[slices.size() - 2].frame_start, 0);
    EXPECT_EQ(slices.back().frame_start, CYCLES_PER_FRAME);
    EXPECT_EQ(frame_start_cycle, CYCLES_PER_FRAME);
    EXPECT_EQ(cpu_state.cycles, CYCLES_PER_FRAME);
    EXPECT_TRUE(of_kind(RESET).empty());
}

TEST_F(ScheduleTest, UnkickedWatchdogResetsInTheLastScanlineOfFrame7) {
    for (int64_t slice_overshoot : {0, 10}) {
        SCOPED_TRACE(slice_overshoot);
        SetUp();
        overshoot = slice_overshoot;
        int reset_frame = -1;
        for (int frame = 0; frame < 9; frame++) {
            size_t before = of_kind(RESET).size();
            run_emulate_frame();
            if (of_kind(RESET).size() > before && reset_frame < 0) reset_frame = frame;
        }
        std::vector<event> resets = of_kind(RESET);
        ASSERT_EQ(resets.size(), 1u);
        EXPECT_EQ(reset_frame, 7);
        // The first slice to end at the deadline; with overshoot it ends past it.
        EXPECT_EQ(resets[0].cycles, 1622015 + slice_overshoot);
        EXPECT_EQ(resets[0].frame_start, 8 * CYCLES_PER_FRAME);  // in scanline 263
        // The next deadline counts from the cycle actually reached.
        EXPECT_EQ(watchdog_deadline, resets[0].cycles + 1622015);
    }
}

TEST_F(ScheduleTest, KickDuringASliceKeepsItsEndAndMovesTheNextDeadline) {
    watchdog_deadline = 1000;
    during_dispatch = [](int64_t target) {
        if (target == 1000) {
            cpu_state.cycles = 900;
            run_watchdog_kick();
        }
    };
    run_machine_until(5000);

    std::vector<event> slices = of_kind(DISPATCH);
    ASSERT_EQ(slices.size(), 2u);
    EXPECT_EQ(slices[0].detail, 1000);  // the old deadline still ends the slice
    EXPECT_EQ(slices[1].detail, 5000);  // and the next runs to the target
    EXPECT_TRUE(of_kind(RESET).empty());
    EXPECT_EQ(watchdog_deadline, 900 + WATCHDOG_PERIOD);
}

TEST_F(ScheduleTest, TimerFiresBeforeTheWatchdogResetOfTheSameSlice) {
    watchdog_deadline = 1000;
    timer_event = 1000;
    run_machine_until(2000);

    EXPECT_EQ(kinds(), (std::vector<event_kind>{DISPATCH, TIMER_FIRE, RESET, DISPATCH}));
    EXPECT_EQ(events[0].detail, 1000);
    EXPECT_EQ(events[1].deadline, 1000);  // the reset had not happened yet
    EXPECT_EQ(events[2].cycles, 1000);
    EXPECT_EQ(watchdog_deadline, 1000 + WATCHDOG_PERIOD);
}

TEST_F(ScheduleTest, TimerEndsTheSliceAndADueReArmFiresWithoutRunning) {
    timer_event = 300;
    static int fires;
    fires = 0;
    on_timer_fire = [] {
        // The first expiry re-arms at a cycle already passed.
        if (++fires == 1) timer_event = 250;
    };
    run_machine_until(768);

    EXPECT_EQ(kinds(), (std::vector<event_kind>{DISPATCH, TIMER_FIRE, TIMER_FIRE, DISPATCH}));
    EXPECT_EQ(events[0].detail, 300);
    EXPECT_EQ(events[2].cycles, 300);
    EXPECT_EQ(events[3].detail, 768);
}

TEST_F(ScheduleTest, RunningToAReachedCycleDoesNothing) {
    cpu_state.cycles = 500;
    timer_event = 100;  // due, but only looked at once the processor runs
    run_machine_until(500);
    run_machine_until(400);
    EXPECT_TRUE(events.empty());
}
