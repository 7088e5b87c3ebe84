// State records of the YM2610 model, one plain struct per unit of the chip.
// They live inside the chip object (ym2610.h) so that the per-sample path
// reaches them without indirection; the functions that work on them are in
// ym2610_internal.h.
#pragma once

#include <cstdint>

// --- FM ---

// One operator (slot) of an FM channel.
struct fm_operator {
    // read on every frame
    uint32_t phase;      // 20-bit phase counter, kept in the top 20 bits (it wraps by itself)
    uint32_t phase_inc;  // phase step per frame (F-number, block, PM, detune, multiple), also << 12
    uint32_t att_base;   // output attenuation in log-sine units: 10 bits << 2 (0 loud; FM_ATT_SILENT when silent)
    uint32_t am_mask;    // all ones when the operator's AM enable bit is set

    // envelope clocking
    uint32_t eg_mask;    // the envelope can change only at clocks with these counter bits clear

    // envelope generator
    uint32_t env;         // envelope attenuation, 0 .. 0x3FF
    uint8_t env_state;    // FM_EG_ATTACK .. FM_EG_RELEASE
    uint8_t key;          // key state the envelope follows, taken once per frame at most
    uint8_t key_register; // key bit last written through register 0x28
    uint8_t key_csm;      // keyed on by a CSM timer overflow until the next key evaluation
    uint8_t rate[4];      // effective rates 0..63 of attack, decay, sustain, release
    uint32_t sustain;     // sustain level in envelope units
    uint32_t total_level; // total level in envelope units (TL x 8)
    uint8_t ssg_inverted; // SSG-EG: the envelope is shown mirrored around -48 dB

    // register fields
    uint8_t detune;      // DT, 3 bits (bit 2 = negative)
    uint8_t multiple;    // MUL, 4 bits (0 = one half)
    uint8_t key_scale;   // KS, 2 bits
    uint8_t attack_rate; // AR, 5 bits
    uint8_t decay_rate;  // D1R, 5 bits
    uint8_t sustain_rate;// D2R, 5 bits
    uint8_t release_rate;// RR, 4 bits
    uint8_t ssg_eg;      // SSG-EG, 4 bits (bit 3 enable, 2 attack, 1 alternate, 0 hold)
    uint8_t keycode;     // key code of the operator's pitch, 5 bits
};

// One FM channel: four operators and the channel registers.
struct fm_channel {
    fm_operator op[4];   // S1, S2, S3, S4 in the chip's logical order
    int32_t fb_prev[2];  // the last two outputs of S1 (newest first), for its feedback
    int32_t fb_shift;    // feedback input = (sum of both) >> fb_shift ...
    int32_t fb_mask;     // ... masked to 0 when feedback is off
    int32_t pan_left;    // all ones when the left output is on
    int32_t pan_right;   // all ones when the right output is on
    uint32_t fnum;       // F-number, 11 bits
    uint32_t block;      // block (octave), 3 bits
    uint8_t algorithm;   // connection of the four operators, 0..7
    uint8_t am_shift;    // LFO AM depth as a right shift of the 0..126 LFO level (AMS 0-3: 7, 3, 1, 0)
    uint8_t pms;         // phase modulation sensitivity, 3 bits
    uint8_t exists;      // 1 for the channels this chip has
};

// The FM engine: six channel slots of which the chip's mask enables some.
struct fm_state {
    fm_channel ch[6];           // channels 1-3 (bank 0) and 4-6 (bank 1)
    uint8_t active[6];          // indices of the existing channels ...
    uint8_t active_count;       // ... and how many there are
    uint8_t fnum_latch[2];      // block/F-number high byte written to A4-A6, per bank; bit 7 = waiting
    uint8_t special_latch;      // the same for the channel-3 special registers AC-AE (bank 0)
    uint32_t special_fnum[3];   // channel-3 special F-numbers of A8, A9, AA
    uint32_t special_block[3];  // and their blocks
    uint8_t ch3_mode;           // register 0x27 bits 7-6: 0 normal, 1/3 special, 2 CSM
    uint8_t modified;           // an FM register was written since the last key evaluation
    uint32_t idle_frames;       // frames since the last key evaluation
    uint8_t ssg_eg_work;        // some operator needs the per-frame SSG-EG step
    uint8_t eg_divider;         // frames since the last envelope clock, 0..2
    uint32_t eg_counter;        // envelope clock counter, 30 bits
    uint8_t lfo_enable;         // register 0x22 bit 3
    uint8_t lfo_rate;           // register 0x22 bits 2-0
    uint8_t lfo_divider;        // frame count towards the next LFO step
    uint8_t lfo_position;       // LFO position, 0..127
    uint8_t lfo_am;             // amplitude modulation level, 0..63
    int32_t lfo_pm;             // phase modulation step, -7..7
};

// --- SSG ---

// The SSG's time unit is its own clock of 32 chip clocks, 4.5 to an output
// frame. Its five generators (tones A-C, noise, envelope) count in that
// unit; each keeps the clock of its last and its next event.
enum : uint32_t { SSG_TONE_A = 0, SSG_NOISE = 3, SSG_ENVELOPE = 4, SSG_GENERATORS = 5 };

struct ssg_state {
    uint8_t regs[16];           // registers 0x00-0x0D as written
    uint64_t now;               // SSG clocks run so far
    uint64_t last[SSG_GENERATORS]; // clock of each generator's last event (or of the reset)
    uint64_t next[SSG_GENERATORS]; // clock of its next event
    uint64_t next_event;        // earliest next event among the heard generators
    uint32_t heard;             // bit per generator whose events change the output now
    uint8_t tone_out[3];        // square-wave output bit of each tone
    uint32_t noise_lfsr;        // 17-bit noise shift register; its bit 0 is the noise output
    uint32_t env_step;          // envelope steps since the last shape write (held at 32 once it stops)
    int32_t level;              // summed amplitude of the three channels at this moment
    // The frame resampler's phase: untouched by a reset, as the chip's is.
    int32_t last_level;         // level after the last clock of the previous frame
    uint8_t odd_frame;          // 1 when this frame begins with the previous frame's last clock
};

// --- ADPCM-A ---

struct adpcm_a_channel {
    uint32_t address;     // address of the next byte to fetch (counts on past 24 bits, as the chip's)
    uint32_t end_match;   // low 20 bits of the address one past the end block
    uint32_t accumulator; // decoded sample, 12 bits two's complement, wrapping
    uint8_t step_index;   // index into the step table, 0..48
    uint8_t playing;      // 1 while the channel plays
    uint8_t low_nibble;   // 1 when the next nibble is the low one of `byte`
    uint8_t byte;         // the sample byte being decoded
    int32_t volume_mul;   // output multiplier (0 when silent) ...
    uint32_t volume_shift;// ... and shift, from the channel and total levels
    int32_t pan_left;     // all ones when the left output is on
    int32_t pan_right;    // all ones when the right output is on
};

struct adpcm_a_state {
    adpcm_a_channel ch[6];
    uint8_t regs[0x30];   // bank-1 registers 0x00-0x2F as written
    int32_t out_left;     // sum of the channels' outputs
    int32_t out_right;
};

// --- ADPCM-B ---

struct adpcm_b_state {
    uint8_t regs[0x10];   // bank-0 registers 0x10-0x1F as held (index = register - 0x10)
    uint32_t address;     // byte address of the current byte
    uint32_t position;    // 16-bit fraction of the way to the next nibble
    int32_t accumulator;  // decoded 16-bit sample
    int32_t previous;     // the sample before, for the interpolation
    int32_t step;         // adaptive step size, 127..24576
    int32_t pan_left;     // all ones when the left output is on
    int32_t pan_right;
    uint8_t playing;
    uint8_t low_nibble;   // 1 when the next nibble is the low one of `byte`
    uint8_t byte;
    uint8_t end_reached;  // the unit's end-of-sample state (not the visible flag)
};
