// The ring of generated stereo frames between the chip and the frame loop,
// and the mix that fills it: frames are made lazily up to the sound clock,
// straight into the ring storage, and pulled once per video frame.
#include <cstdio>

#include "sound/sound_internal.h"

// Mix weights in percent: FM and ADPCM at 98 %, the SSG at 84 % on both sides.
constexpr int64_t FM_WEIGHT = 98;
constexpr int64_t SSG_WEIGHT = 84;
constexpr int64_t WEIGHT_SCALE = 100;
constexpr int64_t TRACE_EVERY_FRAMES = 60;

sample_ring_t sample_ring;  // lives across resets; never cleared

// --- mixing ---

// Computed in 64 bits so that a loud model output clamps instead of wrapping;
// division truncates toward zero.
int16_t ym_mix_sample(int32_t fm, int32_t ssg) {
    int64_t value = ((int64_t)fm * FM_WEIGHT + (int64_t)ssg * SSG_WEIGHT) / WEIGHT_SCALE;
    if (value > INT16_MAX) return INT16_MAX;
    if (value < INT16_MIN) return INT16_MIN;
    return (int16_t)value;
}

void ym_generate_mix(int16_t (*destination)[2], uint64_t count) {
    for (uint64_t i = 0; i < count; i++) {
        ym_frame frame;
        if (!ym_generate_frame(&frame)) {
            destination[i][0] = 0;
            destination[i][1] = 0;
            continue;
        }
        destination[i][0] = ym_mix_sample(frame.fm_left, frame.ssg);
        destination[i][1] = ym_mix_sample(frame.fm_right, frame.ssg);
    }
}

// --- the ring ---

void sound_generate_to_now() {
    int64_t target = sound_clock / T_STATES_PER_SAMPLE;
    while (generated_frames < target) {
        uint64_t write = (sample_ring.ring_read + sample_ring.ring_count) % SAMPLE_RING_FRAMES;
        uint64_t count = (uint64_t)(target - generated_frames);
        if (count > SAMPLE_RING_FRAMES - write) count = SAMPLE_RING_FRAMES - write;  // no run past the storage end
        ym_generate_mix(&sample_ring.frames[write], count);
        generated_frames += (int64_t)count;
        sample_ring.ring_count += count;
        if (sample_ring.ring_count > SAMPLE_RING_FRAMES) {
            // The newest frames overwrote the oldest: reading starts just after them.
            sample_ring.ring_read = (sample_ring.ring_read + sample_ring.ring_count) % SAMPLE_RING_FRAMES;
            sample_ring.ring_count = SAMPLE_RING_FRAMES;
        }
    }
}

static void trace_periodically() {
    int64_t frame = sound_trace_frame();
    if (frame == last_traced_frame || frame % TRACE_EVERY_FRAMES != 0) return;
    last_traced_frame = frame;
    fprintf(stderr,
            "[audio] f=%lld pc=%04X bios=%d banks=%05X/%05X/%05X/%05X cmd=%02X rpy=%02X ring=%zu "
            "n=%lld ym=%02X ctrl=%02X ip=%d w=%lld key=%lld irq=%lld nmi=%lld\n",
            (long long)frame, sound_cpu.PC, sound_rom_select, sound_banks[0], sound_banks[1],
            sound_banks[2], sound_banks[3], command_latch, reply_latch,
            (size_t)sample_ring.ring_count, (long long)generated_frames, ym_mirror.timer_status,
            ym_mirror.ym_timer_control, (sound_cpu.control & Z80_INT_PENDING) ? 1 : 0, (long long)ym_write_count,
            (long long)ym_key_count, (long long)irq_entry_count, (long long)nmi_entry_count);
}

uint64_t sound_pull_samples(int16_t (*destination)[2], uint64_t max) {
    sound_run_z80();
    sound_generate_to_now();
    if (sound_trace) trace_periodically();
    uint64_t count = sample_ring.ring_count < max ? sample_ring.ring_count : max;
    for (uint64_t i = 0; i < count; i++) {
        const int16_t* frame = sample_ring.frames[(sample_ring.ring_read + i) % SAMPLE_RING_FRAMES];
        destination[i][0] = frame[0];
        destination[i][1] = frame[1];
    }
    sample_ring.ring_read = (sample_ring.ring_read + count) % SAMPLE_RING_FRAMES;
    sample_ring.ring_count -= count;
    return count;
}
