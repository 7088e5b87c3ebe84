// Live sound: each frame's 55,555 Hz stereo frames go through the SDL audio
// stream (rate and format conversion) into the device queue, whose level is
// kept between 8 ms and 250 ms: above 250 ms only the newest 60 ms are kept
// (the main thread ran ahead and the latency grew), below 8 ms on a playing
// device silence is added up to 60 ms (the main thread fell behind), and
// playback waits until 60 ms are queued. SDL's own audio thread drains the
// queue; every queue access goes through SDL's calls.
//
// Every amount queued or dropped is a whole number of device frames: the
// device reads the queue as a byte stream, so one odd byte would shift every
// sample after it into noise.
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "host/host_internal.h"

constexpr size_t TRANSFER_BYTES = 16384;  // converted data per get
constexpr size_t SILENCE_BYTES = 4096;    // silence per queue call
// The newest bytes queued, kept to re-queue after a trim: SDL can only clear
// a playback queue, not hand part of it back. 256 KiB hold 60 ms of any
// device up to 8 channels of 32-bit samples at 96 kHz and beyond.
constexpr size_t RECENT_BYTES = 256 * 1024;
constexpr double HIGH_SECONDS = 0.25;
constexpr double TARGET_SECONDS = 0.06;
constexpr double LOW_SECONDS = 0.008;
constexpr int SOURCE_FRAME_BYTES = 4;     // int16 left + right
constexpr double MILLISECONDS_PER_SECOND = 1000.0;

// --- state ---
static int playing;              // playback started (device unpaused); never cleared
static int64_t fed_frames;       // source frames accepted by the stream since start
static int64_t largest_queue;    // largest queued byte count seen while tracing
static int stalls;               // times the queue was found above 250 ms
static int underruns;            // times the queue was topped up with silence
static uint8_t recent[RECENT_BYTES];  // ring of the newest bytes queued
static size_t recent_end;             // ring position after the newest byte
static size_t recent_filled;          // valid bytes in the ring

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

// --- the queue and its copy of the newest bytes ---

static void remember_queued(const uint8_t* bytes, size_t length) {
    if (length > RECENT_BYTES) {
        bytes += length - RECENT_BYTES;
        length = RECENT_BYTES;
    }
    while (length > 0) {
        size_t piece = RECENT_BYTES - recent_end < length ? RECENT_BYTES - recent_end : length;
        memcpy(recent + recent_end, bytes, piece);
        recent_end = (recent_end + piece) % RECENT_BYTES;
        recent_filled = recent_filled + piece < RECENT_BYTES ? recent_filled + piece : RECENT_BYTES;
        bytes += piece;
        length -= piece;
    }
}

static int queue_bytes(const uint8_t* bytes, size_t length) {
    if (SDL_QueueAudio(host_audio_device, bytes, Uint32(length)) < 0) return -1;
    remember_queued(bytes, length);
    return 0;
}

static Uint32 whole_frames(Uint32 bytes, int frame_bytes) { return bytes - bytes % Uint32(frame_bytes); }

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
        if (queue_bytes(transfer, size_t(got)) != 0) break;
    }
}

// Keeps only the newest `keep` bytes in the queue. The clear and the
// re-queue happen under the device lock, so the audio thread never sees the
// queue empty in between.
static void keep_newest(Uint32 keep) {
    if (keep > recent_filled) keep = Uint32(recent_filled);
    size_t start = (recent_end + RECENT_BYTES - keep) % RECENT_BYTES;
    SDL_LockAudioDevice(host_audio_device);
    SDL_ClearQueuedAudio(host_audio_device);
    size_t first = RECENT_BYTES - start < keep ? RECENT_BYTES - start : keep;
    if (SDL_QueueAudio(host_audio_device, recent + start, Uint32(first)) == 0 && keep > first)
        SDL_QueueAudio(host_audio_device, recent, Uint32(keep - first));
    SDL_UnlockAudioDevice(host_audio_device);
}

static void pad_with_silence(Uint32 amount) {
    // The device's own silent level (not zero for unsigned formats).
    static uint8_t silence[SILENCE_BYTES];
    memset(silence, host_audio_spec.silence, sizeof silence);
    Uint32 queued = 0;
    while (queued < amount) {
        Uint32 piece = amount - queued < SILENCE_BYTES ? amount - queued : Uint32(SILENCE_BYTES);
        if (queue_bytes(silence, piece) != 0) break;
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

    Uint32 target = whole_frames(levels.target, levels.frame_bytes);
    Uint32 queued = SDL_GetQueuedAudioSize(host_audio_device);
    if (queued > levels.high) {
        keep_newest(target);
        stalls++;
        queued = SDL_GetQueuedAudioSize(host_audio_device);
    }
    if (playing && queued < levels.low) {
        pad_with_silence(whole_frames(target - queued, levels.frame_bytes));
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

void host_audio_queue_reset() {
    playing = 0;
    fed_frames = 0;
    largest_queue = 0;
    stalls = 0;
    underruns = 0;
    recent_end = 0;
    recent_filled = 0;
}

host_audio_counters host_audio_stats() { return {playing, fed_frames, largest_queue, stalls, underruns}; }
