// The host front: the one door between the frame loop and the host. It decides
// on every call whether SDL is touched at all (never in a headless run), and it
// owns the recording pipe; the WAV file lives in wav_writer.cpp.
#include <sys/types.h>

#include <cstdio>

#include "host/host.h"
#include "host/host_internal.h"

constexpr size_t FRAME_BYTES = HOST_FRAME_PIXELS * sizeof(uint32_t);  // 286,720

// --- state ---
static int headless;                 // 1: no SDL function is ever called
static int mute;                     // 1: the live audio feed is suppressed
static FILE* recording_pipe;         // write end of the pipe into ffmpeg, or null
static pid_t recording_child = -1;  // the ffmpeg process reading that pipe

// --- public ---

int host_init(const char* title, int scale, int fullscreen, int headless_run, const char* record_path) {
    headless = headless_run ? 1 : 0;
    // The pipe comes first and does not depend on the headless switch: a
    // headless run records too.
    if (record_path) {
        recording_pipe = ffmpeg_pipe_open(record_path, &recording_child);
        if (!recording_pipe) {
            fprintf(stderr, "error: cannot start ffmpeg for --record\n");
            return -1;
        }
    }
    if (headless) return 0;
    return host_sdl_init(title, scale, fullscreen);
}

bool host_frame(const uint32_t* frame, uint8_t* inputs) {
    // A dead ffmpeg only ends the recording: the write error is ignored (and
    // SIGPIPE is ignored since the pipe was started).
    if (frame && recording_pipe) fwrite(frame, 1, FRAME_BYTES, recording_pipe);
    if (headless) return true;
    return host_sdl_poll_present(frame, inputs);
}

void host_output_audio(const int16_t (*frames)[2], size_t count) {
    if (wav_is_open()) wav_append(frames, count);
    if (!headless && !mute) host_audio_feed(frames, count);
}

void host_set_mute() { mute = 1; }

void host_front_reset() {
    headless = 0;
    mute = 0;
}

void host_shutdown() {
    if (recording_pipe) {
        ffmpeg_pipe_close(recording_pipe, recording_child);
        recording_pipe = nullptr;
        recording_child = -1;
    }
    if (wav_is_open()) wav_finish();
    if (!headless) host_sdl_shutdown();
}
