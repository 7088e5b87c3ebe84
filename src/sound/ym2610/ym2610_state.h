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

struct ssg_state {
    uint8_t regs[16];           // registers 0x00-0x0F as written
    uint64_t now;               // time in SSG ticks (16 chip clocks each)
    uint64_t next_event;        // earliest of the scheduled events below
    uint64_t tone_next[3];      // time of each tone's next flip (UINT64_MAX when not scheduled)
    uint64_t tone_last[3];      // time of its last flip or restart
    uint8_t tone_out[3];        // square-wave output bit of each tone
    uint64_t noise_next;        // time of the next noise shift
    uint64_t noise_last;        // time of the last noise shift or restart
    uint32_t noise_lfsr;        // 17-bit noise shift register
    uint64_t env_next;          // time of the next envelope step
    uint64_t env_last;          // time of the last envelope step or restart
    uint8_t env_step;           // step within the current envelope cycle, 0..31
    uint8_t env_attack;         // 1 while the envelope rises
    uint8_t env_holding;        // 1 once the envelope has stopped
    uint8_t env_level;          // current envelope volume, 0..31
    int32_t level;              // summed output of the three channels at this moment
    uint8_t averaged;           // 1: a frame's output is the mean over its span
};

// --- ADPCM-A ---

struct adpcm_a_channel {
    uint32_t address;     // byte address of the current byte
    uint32_t end;         // last byte address of the sample
    int32_t accumulator;  // decoded 12-bit sample
    int32_t step_index;   // index into the step table, 0..48
    int32_t mul_left;     // output multipliers (volume and pan), 4096 = unity x 4
    int32_t mul_right;
    int32_t out_left;     // current contribution to the outputs
    int32_t out_right;
    uint8_t playing;      // 1 while the channel plays
    uint8_t low_nibble;   // 1 when the next nibble is the low one of `byte`
    uint8_t finished;     // 1 once the end byte has been used up
    uint8_t byte;         // the sample byte being decoded
};

struct adpcm_a_state {
    adpcm_a_channel ch[6];
    uint8_t regs[0x30];   // bank-1 registers 0x00-0x2F as written
    uint8_t divider;      // samples since the last ADPCM-A clock, 0..2
    int32_t out_left;     // sum of the channels' contributions
    int32_t out_right;
};

// --- ADPCM-B ---

struct adpcm_b_state {
    uint8_t regs[0x10];   // bank-0 registers 0x10-0x1F as written (index = register - 0x10)
    uint32_t start;       // first byte address
    uint32_t end;         // last byte address
    uint32_t address;     // byte address of the current byte
    uint32_t position;    // 16-bit fraction of the way to the next nibble
    uint32_t delta_n;     // position step per sample
    int32_t accumulator;  // decoded 16-bit sample
    int32_t previous;     // the sample before, for the interpolation
    int32_t step;         // adaptive step size, 127..24576
    int32_t mul_left;     // output level with pan, 0..255
    int32_t mul_right;
    uint8_t playing;
    uint8_t repeat;       // control bit 4: start again at the end
    uint8_t low_nibble;
    uint8_t finished;
    uint8_t byte;
};
