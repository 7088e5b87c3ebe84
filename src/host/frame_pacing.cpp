// Frame pacing at 59.185606 frames per second on SDL's performance counter:
// a deadline advanced by a fixed whole-tick step per frame, sleeping in whole
// milliseconds up to it. A frame a little late is made up by the following
// frames running without sleep; one more than 100 ms late (the window was
// dragged, the machine was busy) re-bases the schedule instead of hurrying.
#include <SDL.h>

#include "host/host_internal.h"

constexpr uint64_t MILLISECONDS_PER_SECOND = 1000;
constexpr uint64_t REBASE_FRACTION = 10;  // late by more than 1/10 s: re-base

// --- state ---
static uint64_t pacing_deadline;  // counter value at which the current frame may end

// --- arithmetic ---

uint64_t host_pacing_step(uint64_t frequency) {
    return static_cast<uint64_t>(double(frequency) / HOST_FRAMES_PER_SECOND);
}

host_pacing_wait host_pacing_after_step(uint64_t deadline, uint64_t now, uint64_t frequency) {
    host_pacing_wait wait = {0, deadline};
    if (now < deadline) wait.delay_ms = (deadline - now) * MILLISECONDS_PER_SECOND / frequency;
    else if (now - deadline > frequency / REBASE_FRACTION) wait.deadline = now;
    return wait;
}

// --- public ---

void host_pacing_start() { pacing_deadline = SDL_GetPerformanceCounter(); }

void host_pace_frame() {
    uint64_t frequency = SDL_GetPerformanceFrequency();
    pacing_deadline += host_pacing_step(frequency);
    host_pacing_wait wait = host_pacing_after_step(pacing_deadline, SDL_GetPerformanceCounter(), frequency);
    pacing_deadline = wait.deadline;
    if (wait.delay_ms > 0) SDL_Delay(static_cast<Uint32>(wait.delay_ms));
}
