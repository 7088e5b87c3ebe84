// The host layer as the frame loop sees it: window, input, pacing and live
// sound through SDL (never touched in a headless run), the recording pipe,
// WAV and PNG output, and the crash report.
#pragma once

#include <cstddef>
#include <cstdint>

// The recording, when a path is given, starts with the first host_frame:
// ffmpeg replaces its output file at once, so it comes after every step of
// start-up that can still fail.
// SDL makes no window wider or taller than this; host_init refuses a scale
// whose window would be.
constexpr int HOST_WINDOW_SIDE_MAX = 16384;
int host_init(const char* title, int scale, int fullscreen, int headless, const char* record_path);
bool host_frame(const uint32_t* frame, uint8_t* inputs);
void host_output_audio(const int16_t (*frames)[2], size_t count);
void host_set_mute();
// Finishes the recording and the WAV file and closes SDL; 0, or -1 when an
// output asked for failed (its "error: " line printed).
int host_shutdown();

int wav_open(const char* path);
int png_write(const char* path, const uint32_t* pixels, int width, int height);

void crash_report_install();
