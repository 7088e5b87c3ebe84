// The frame and scanline schedule, the machine reset and the watchdog. The
// cycle counter is the one clock: a frame is 264 scanlines of 768 cycles, the
// processor runs only inside run_machine_until, and every slice ends no later
// than the next raster-timer event and the watchdog deadline.
#include "app/app_internal.h"
#include "bus/bus.h"
#include "exec/cpu.h"
#include "exec/exec.h"
#include "sound/sound.h"
#include "video/video.h"

static const int SYSTEM_SOURCE = 1;  // fix tiles and sound program of the system ROM

int64_t frame_start_cycle;     // cycle at which the current frame began
int64_t watchdog_deadline;     // cycle at which the watchdog resets the machine
uint32_t frame_buffer[SCREEN_HEIGHT][SCREEN_WIDTH];  // row r drawn for scanline r + 16

// --- watchdog ---

static void watchdog_reset() {
    run_machine_reset();
    watchdog_deadline = cpu_state.cycles + WATCHDOG_PERIOD;
}

// --- public ---

void run_machine_reset() {
    // The reset bit alone: a pending vertical blank or timer interrupt is dropped.
    cpu_state.pending_irq = IRQ_RESET;
    map_reset();
    vreg_reset();
    palette_set_bank(0);
    video_set_fix_source(SYSTEM_SOURCE);
    sound_select_rom(SYSTEM_SOURCE);
    sound_reset();
    cpu_reset();  // reads the vectors through the map just reset
}

void run_watchdog_kick() {
    watchdog_deadline = cpu_state.cycles + WATCHDOG_PERIOD;
}

void run_machine_until(int64_t target) {
    while (cpu_state.cycles < target) {
        int64_t slice_end = target;
        int64_t timer_event = vreg_next_timer_event();
        if (timer_event < slice_end) slice_end = timer_event;
        if (watchdog_deadline < slice_end) slice_end = watchdog_deadline;

        if (slice_end > cpu_state.cycles) exec_run_until(slice_end);

        // Both asked again: the run may have re-armed the timer or kicked the
        // watchdog. The timer goes first; a watchdog reset then cancels
        // whatever the firing re-armed.
        if (cpu_state.cycles >= vreg_next_timer_event()) vreg_timer_fire();
        if (cpu_state.cycles >= watchdog_deadline) watchdog_reset();
    }
}

void run_emulate_frame() {
    const int64_t f = frame_start_cycle;
    for (int k = 0; k < LINES_PER_FRAME; k++) {
        run_machine_until(f + CYCLES_PER_LINE * k);
        // A line is drawn from the state at the start of its scanline.
        if (k >= FIRST_VISIBLE_LINE && k <= LAST_VISIBLE_LINE) {
            video_render_line(k - FIRST_VISIBLE_LINE, frame_buffer[k - FIRST_VISIBLE_LINE]);
        }
        if (k == VBLANK_LINE) {
            run_machine_until(f + CYCLES_PER_LINE * VBLANK_LINE + VBLANK_DELAY);
            vreg_vblank();
        }
    }
    // Each target above is the start of a scanline, so scanline 263 is still
    // to run. The next frame begins before it runs, so during it the raster
    // line already counts from the next frame.
    frame_start_cycle = f + CYCLES_PER_FRAME;
    run_machine_until(f + CYCLES_PER_FRAME);
}
