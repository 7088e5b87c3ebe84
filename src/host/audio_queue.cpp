// Live sound: each frame's 55,555 Hz stereo frames go through the SDL audio
// stream (rate and format conversion) into the device queue, whose level is
// kept between 8 ms and 250 ms: above 250 ms the bytes beyond 60 ms are asked
// back and dropped (the main thread stalled and the latency grew), below 8 ms
// on a playing device silence is added up to 60 ms (the main thread fell
// behind), and playback waits until 60 ms are queued. SDL's own audio thread
// drains the queue; every queue access goes through SDL's calls.
#include <SDL.h>

#include <cstdio>

#include "host/host_internal.h"

constexpr size_t TRANSFER_BYTES = 16384;  // converted data per get
constexpr size_t DISCARD_BYTES = 4096;    // dequeued (dropped) data per call
constexpr size_t SILENCE_BYTES = 4096;    // silence per queue call
constexpr double HIGH_SECONDS = 0.25;
constexpr double TARGET_SECONDS = 0.06;
constexpr double LOW_SECONDS = 0.008;
constexpr int SOURCE_FRAME_BYTES = 4;     // int16 left + right
constexpr double MILLISECONDS_PER_SECOND = 1000.0;

static const uint8_t silence[SILENCE_BYTES] = {};  // zero bytes, whatever the device format

// --- state ---
static int playing;              // playback started (device unpaused); never cleared
static int64_t fed_frames;       // source frames accepted by the stream since start
static int64_t largest_queue;    // largest queued byte count seen while tracing
static int stalls;               // times the queue was found above 250 ms
static int underruns;            // times the queue was topped up with silence

// --- levels ---

host_audio_levels host_audio_levels_for(int frequency, SDL_AudioFormat format, int channels) {
    host_audio_levels levels = {};
    levels.frame_bytes = ((format >> 3) & 31) * channels;  // sample bytes from the bit count
    levels.bytes_per_second = double(frequency) * levels.frame_bytes;
    levels.high = uint32_t(levels.bytes_per_second * HIGH_SECONDS);
    levels.target = uint32_t(levels.bytes_per_second * TARGET_SECONDS);
    levels.low = uint32_t(levels.bytes_per_second * LOW_SECONDS);
    return levels;
}

// --- steps of one feed ---

static void drain_stream_into_queue(int frame_bytes) {
    static uint8_t transfer[TRANSFER_BYTES];
    while (SDL_AudioStreamAvailable(host_audio_stream) >= frame_bytes) {
        int n = SDL_AudioStreamAvailable(host_audio_stream);
        if (n > int(TRANSFER_BYTES)) n = int(TRANSFER_BYTES);
        n -= n % frame_bytes;  // whole device frames only
        if (n <= 0) break;
        int got = SDL_AudioStreamGet(host_audio_stream, transfer, n);
        if (got <= 0) break;
        if (SDL_QueueAudio(host_audio_device, transfer, Uint32(got)) < 0) break;
    }
}

static void drop_excess(Uint32 excess) {
    static uint8_t discard[DISCARD_BYTES];
    Uint32 returned = 0;
    while (returned < excess) {
        Uint32 piece = excess - returned < DISCARD_BYTES ? excess - returned : Uint32(DISCARD_BYTES);
        Uint32 got = SDL_DequeueAudio(host_audio_device, discard, piece);
        if (got == 0) break;
        returned += got;
    }
}

static void pad_with_silence(Uint32 amount) {
    Uint32 queued = 0;
    while (queued < amount) {
        Uint32 piece = amount - queued < SILENCE_BYTES ? amount - queued : Uint32(SILENCE_BYTES);
        if (SDL_QueueAudio(host_audio_device, silence, piece) < 0) break;
        queued += piece;
    }
}

// --- public ---

void host_audio_feed(const int16_t (*frames)[2], size_t count) {
    if (host_audio_device == 0 || !host_audio_stream || count == 0) return;
    if (SDL_AudioStreamPut(host_audio_stream, frames, int(count * SOURCE_FRAME_BYTES)) < 0) return;
    fed_frames += int64_t(count);

    host_audio_levels levels =
        host_audio_levels_for(host_audio_spec.freq, host_audio_spec.format, host_audio_spec.channels);
    if (levels.frame_bytes == 0 || host_audio_spec.freq <= 0) return;
    drain_stream_into_queue(levels.frame_bytes);

    Uint32 queued = SDL_GetQueuedAudioSize(host_audio_device);
    if (queued > levels.high) {
        drop_excess(queued - levels.target);
        stalls++;
        queued = SDL_GetQueuedAudioSize(host_audio_device);
    }
    if (playing && queued < levels.low) {
        pad_with_silence(levels.target - queued);
        underruns++;
        queued = SDL_GetQueuedAudioSize(host_audio_device);
    }
    if (!playing && queued >= levels.target) {
        SDL_PauseAudioDevice(host_audio_device, 0);
        playing = 1;
    }

    if (host_audio_trace) {
        Uint32 now_queued = SDL_GetQueuedAudioSize(host_audio_device);
        if (int64_t(now_queued) > largest_queue) largest_queue = now_queued;
        // About once per second of sound: this call reached or passed a
        // multiple of 55,555 fed frames.
        if (fed_frames % HOST_SAMPLE_RATE < int64_t(count)) {
            double bytes_per_ms = levels.bytes_per_second / MILLISECONDS_PER_SECOND;
            fprintf(stderr, "[audio-sdl] fed %lld frames, queued %.1f ms, max %.1f ms, stalls %d, underruns %d\n",
                    static_cast<long long>(fed_frames), now_queued / bytes_per_ms, largest_queue / bytes_per_ms,
                    stalls, underruns);
        }
    }
}

host_audio_counters host_audio_stats() { return {playing, fed_frames, largest_queue, stalls, underruns}; }
