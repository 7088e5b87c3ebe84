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
static const char* record_path;      // the --record file, or null
static int recording_started;        // 1 once ffmpeg has been asked to start
static int recording_failed;         // 1 when ffmpeg could not be started
static int recording_frames_lost;    // 1 once a frame could not be handed to ffmpeg
static FILE* recording_pipe;         // write end of the pipe into ffmpeg, or null
static pid_t recording_child = -1;   // the ffmpeg process reading that pipe

// --- recording ---

static void start_recording() {
    recording_started = 1;
    recording_pipe = ffmpeg_pipe_open(record_path, &recording_child);
    if (!recording_pipe) {
        fprintf(stderr, "error: cannot start ffmpeg for --record\n");
        recording_failed = 1;
    }
}

static void record_frame(const uint32_t* frame) {
    // A dead ffmpeg only ends the recording (SIGPIPE is ignored); shutdown
    // reports it. No frame is sent after one is lost.
    if (recording_frames_lost) return;
    if (fwrite(frame, 1, FRAME_BYTES, recording_pipe) != FRAME_BYTES) recording_frames_lost = 1;
}

// 0, or -1 when the recording failed.
static int finish_recording() {
    int result = recording_failed ? -1 : 0;
    if (recording_pipe &&
        ffmpeg_pipe_close(recording_pipe, recording_child, record_path, recording_frames_lost) != 0) {
        result = -1;
    }
    record_path = nullptr;
    recording_started = 0;
    recording_failed = 0;
    recording_frames_lost = 0;
    recording_pipe = nullptr;
    recording_child = -1;
    return result;
}

// --- public ---

int host_init(const char* title, int scale, int fullscreen, int headless_run, const char* record_path_given) {
    headless = headless_run ? 1 : 0;
    record_path = record_path_given;
    // Only looked for here, before SDL: the recording itself starts with the
    // first frame. A headless run records too.
    if (record_path && ffmpeg_locate() != 0) {
        fprintf(stderr, "error: cannot start ffmpeg for --record\n");
        record_path = nullptr;
        return -1;
    }
    if (headless) return 0;
    return host_sdl_init(title, scale, fullscreen);
}

bool host_frame(const uint32_t* frame, uint8_t* inputs) {
    if (record_path && !recording_started) start_recording();
    if (frame && recording_pipe) record_frame(frame);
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

int host_shutdown() {
    int result = finish_recording();
    if (wav_is_open() && wav_finish() != 0) result = -1;
    if (!headless) host_sdl_shutdown();
    return result;
}
