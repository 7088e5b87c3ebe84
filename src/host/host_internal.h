// Internals of the host layer shared between its files and with its tests:
// the SDL side (window, input, pacing, live audio), the output writers and the
// recording pipe, and the pure pieces of arithmetic behind them.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sys/types.h>

// --- frame and picture geometry ---
constexpr int HOST_FRAME_WIDTH = 320;
constexpr int HOST_FRAME_HEIGHT = 224;
constexpr int HOST_FRAME_PIXELS = HOST_FRAME_WIDTH * HOST_FRAME_HEIGHT;  // 71,680
constexpr double HOST_FRAMES_PER_SECOND = 59.185606;
constexpr int HOST_SAMPLE_RATE = 55555;  // source frames per second of the sound

// --- host front ---
// Back to the process-start switches (headless and mute off), for tests that
// run several host lifetimes in one process.
void host_front_reset();

// --- SDL window, input and pacing (sdl_window.cpp, sdl_input.cpp, frame_pacing.cpp) ---
int host_sdl_init(const char* title, int scale, int fullscreen);
bool host_sdl_poll_present(const uint32_t* frame, uint8_t* inputs);
void host_sdl_shutdown();
void host_read_gamepad(SDL_GameController* pad, uint8_t* buttons, uint8_t* start, uint8_t* coin,
                       uint8_t* select);

// Where the picture goes on an output of w x h pixels: the whole output in a
// window, the largest centred 4:3 rectangle in fullscreen.
SDL_Rect host_letterbox_rect(int output_width, int output_height, int fullscreen);

// Counter ticks of one frame period for a counter of the given frequency.
uint64_t host_pacing_step(uint64_t frequency);
// After the deadline has been advanced by one step and the counter reads now:
// how long to sleep, and the deadline to keep (re-based when far behind).
struct host_pacing_wait {
    uint64_t delay_ms;
    uint64_t deadline;
};
host_pacing_wait host_pacing_after_step(uint64_t deadline, uint64_t now, uint64_t frequency);
// The pacing deadline starts at the counter's present value; each frame then
// advances it by one step and sleeps until it.
void host_pacing_start();
void host_pace_frame();

// Keyboard scancode state (SDL_GetKeyboardState) into the 10-byte input record.
void host_keyboard_fill(const uint8_t* keys, uint8_t* inputs);
// One pad's controls as read from SDL, and what they set in four record bytes.
struct host_pad_controls {
    uint8_t button[SDL_CONTROLLER_BUTTON_MAX];  // 0/1 per SDL_GameControllerButton
    int16_t left_x;
    int16_t left_y;
};
void host_pad_fill(const host_pad_controls& pad, uint8_t* buttons, uint8_t* start, uint8_t* coin,
                   uint8_t* select);

// Pad slot events; the slots belong to sdl_input.cpp.
void host_pad_added(int device_index);
void host_pad_removed(SDL_JoystickID instance_id);
void host_pads_read(uint8_t* inputs);
void host_pads_close();
SDL_GameController* host_pad_slot(int slot);

// State for tests of the window side.
SDL_Window* host_sdl_window();
int host_sdl_fullscreen_flag();

// --- live audio (opened in sdl_window.cpp, fed in audio_queue.cpp) ---
extern SDL_AudioDeviceID host_audio_device;  // 0 = no sound
extern SDL_AudioStream* host_audio_stream;   // 55,555 Hz S16 stereo to the device format
extern SDL_AudioSpec host_audio_spec;        // what the device was opened with
extern int host_audio_trace;                 // VK_AUDIO_TRACE was set at initialisation

// Byte sizes of the queue levels for a device format.
struct host_audio_levels {
    int frame_bytes;          // F: bytes per device frame
    double bytes_per_second;  // B
    uint32_t high;            // H: 250 ms, above it the excess is asked back
    uint32_t target;          // T: 60 ms, playback starts here, trims and pads aim here
    uint32_t low;             // L: 8 ms, below it a playing queue is padded with silence
};
host_audio_levels host_audio_levels_for(int frequency, SDL_AudioFormat format, int channels);

void host_audio_feed(const int16_t (*frames)[2], size_t count);
struct host_audio_counters {
    int playing;
    int64_t fed_frames;
    int64_t largest_queue;
    int stalls;
    int underruns;
};
host_audio_counters host_audio_stats();
// A newly opened device starts paused with nothing fed.
void host_audio_queue_reset();

// --- output files (wav_writer.cpp, png_writer.cpp) ---
void wav_write_header(FILE* file, uint32_t data_bytes);
// The host front's WAV file: samples appended, header rewritten at the end.
int wav_is_open();
void wav_append(const int16_t (*frames)[2], size_t count);
// 0 when the file is complete; -1 after an "error: " line when a write failed
// (the header then claims the whole frames that the file holds) or the sound
// was cut at wav_data_limit. A file that cannot be rewound (a pipe) keeps its
// placeholder header with a warning only.
int wav_finish();
// Sample bytes a WAV file can describe: the RIFF size, data + 36, is 32 bits.
constexpr uint32_t WAV_DATA_LIMIT = 0xFFFFFFD8;  // 4,294,967,256: whole frames below 2^32 - 36
extern uint32_t wav_data_limit;  // WAV_DATA_LIMIT; the sound is cut there

uint32_t crc32_update(uint32_t crc, const uint8_t* data, size_t length);
uint32_t adler32(const uint8_t* data, size_t length);
int png_write_chunk(FILE* file, const char* type, const uint8_t* data, uint32_t length);

// --- the recording pipe to ffmpeg (ffmpeg_pipe.cpp) ---
// Finds ffmpeg through PATH as the shell would; 0, or -1 when there is none.
int ffmpeg_locate();
// Starts the ffmpeg found, reading raw frames from a pipe; the stream is the
// pipe's write end.
FILE* ffmpeg_pipe_open(const char* output_path, pid_t* child);
// Closes the pipe and waits for the child to finish its file; 0 when ffmpeg
// ended well and had every frame, else -1 after an "error: " line naming the file.
int ffmpeg_pipe_close(FILE* pipe, pid_t child, const char* output_path, int frames_lost);
