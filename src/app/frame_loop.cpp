// The frame loop: one pass per frame j. The host shows frame j - 1 and reads
// the input, the scripted input is added, the machine runs the frame, its
// sound goes to the host and the screenshots asked for frame j are written.
#include <cstdio>

#include "app/app_internal.h"
#include "bus/bus.h"
#include "host/host.h"
#include "sound/sound.h"

int16_t audio_frames[AUDIO_FRAMES_MAX][2];  // one frame's sound on its way to the host

// --- screenshots ---

// 0, or -1 when any of the frame's screenshots could not be written; the
// others are still written.
static int write_screenshots(const options* opts, long frame) {
    int result = 0;
    for (int i = 0; i < opts->screenshot_count; i++) {
        const screenshot_request* request = &opts->screenshots[i];
        if (request->frame != frame) continue;
        if (png_write(request->file, &frame_buffer[0][0], SCREEN_WIDTH, SCREEN_HEIGHT) != 0) {
            fprintf(stderr, "error: cannot write %s\n", request->file);
            result = -1;
        } else {
            fprintf(stderr, "[quorvel] frame %ld -> %s\n", frame, request->file);
        }
    }
    return result;
}

// A screenshot asked for a frame that the run did not reach (--frames, a
// quit or a signal came first) is an output that failed like any other: it
// is named, not dropped in silence. -1 when there was any.
static int report_screenshots_not_taken(const options* opts, long frames_run) {
    int result = 0;
    for (int i = 0; i < opts->screenshot_count; i++) {
        const screenshot_request* request = &opts->screenshots[i];
        if (request->frame >= 0 && request->frame < frames_run) continue;
        fprintf(stderr, "error: frame %ld was never reached; no screenshot %s\n", (long)request->frame,
                request->file);
        result = -1;
    }
    return result;
}

// --- public ---

int run_frames(const options* opts) {
    int result = 0;
    long j = 0;
    for (; opts->frames < 0 || j < opts->frames; j++) {
        // Looked at between frames only, so the last frame is whole.
        if (run_stop_pending) break;
        uint8_t record[INPUT_RECORD_SIZE] = {};
        // Frame j shows frame j - 1; there is none before frame 0.
        const uint32_t* picture = j == 0 ? nullptr : &frame_buffer[0][0];
        if (!host_frame(picture, record)) break;
        script_apply(j, record);
        io_set_inputs(record);

        run_emulate_frame();

        sound_run_z80();
        uint64_t count = sound_pull_samples(audio_frames, AUDIO_FRAMES_MAX);
        host_output_audio(audio_frames, (size_t)count);

        if (write_screenshots(opts, j) != 0) result = -1;
    }
    if (report_screenshots_not_taken(opts, j) != 0) result = -1;
    return result;
}
