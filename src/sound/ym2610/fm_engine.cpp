// FM engine of the YM2610: channel and operator registers, the phase
// generator (F-number, block, detune, multiple, LFO PM), the LFO, operator
// output through the log-sine and exponent tables, the eight algorithms,
// feedback and panning.
//
// Pitch: the 20-bit phase counter advances each sample by
// ((F-number << block) >> 1, detuned) x multiple, so a note sounds at
// F-number x 2^(block - 1) x sample rate / 2^20 Hz for multiple 1.
#include "sound/ym2610/ym2610_internal.h"

namespace {

constexpr uint32_t PHASE_MASK = 0xFFFFF;    // 20-bit phase step
constexpr uint32_t DETUNED_MASK = 0x1FFFF;  // the detuned step wraps at 17 bits
constexpr uint32_t LFO_ENABLE = 0x08;
constexpr uint32_t LFO_STEPS = 128;
constexpr uint8_t PAN_RESET = 0xC0;         // both outputs on after reset

// Operator register slots (address bits 3-2) in the chip's order S1, S3, S2, S4.
constexpr uint8_t SLOT_TO_OPERATOR[4] = {0, 2, 1, 3};
// In the channel-3 special modes S1, S2 and S3 take their pitch from the
// special registers A9/AD, AA/AE and A8/AC (special index 1, 2, 0); S4 keeps A2/A6.
constexpr uint8_t SPECIAL_INDEX_OF_OPERATOR[3] = {1, 2, 0};
constexpr uint32_t CH3 = 2;                 // the channel with the special modes
constexpr uint8_t CH3_MODE_CSM = 2;
// AM depth per AMS: none, 1.4 dB, 5.9 dB and 11.8 dB of the 0..126 LFO triangle.
constexpr uint32_t AM_SHIFT[4] = {8, 3, 1, 0};

} // namespace

// --- phase generator ---

// Key code: block and the top F-number bits, rounded as the chip does.
static uint32_t key_code(uint32_t fnum, uint32_t block) {
    uint32_t f11 = (fnum >> 10) & 1, f10 = (fnum >> 9) & 1, f9 = (fnum >> 8) & 1, f8 = (fnum >> 7) & 1;
    uint32_t n3 = (f11 & (f10 | f9 | f8)) | ((f11 ^ 1) & f10 & f9 & f8);
    return (block << 2) | (f11 << 1) | n3;
}

// The LFO's PM moves the F-number by an amount taken from its top seven bits,
// in half F-number steps.
static uint32_t phase_step(uint32_t fnum, uint32_t block, uint32_t keycode, const fm_operator& op, uint32_t pms,
                           int32_t pm) {
    uint32_t fnum2 = fnum << 1;
    if (pms != 0 && pm != 0) {
        uint32_t magnitude = static_cast<uint32_t>(pm < 0 ? -pm : pm);
        uint32_t offset = ((fnum >> 4) * fm_pm_scale[pms][magnitude]) >> 8;
        fnum2 = pm < 0 ? fnum2 - offset : fnum2 + offset;
    }
    uint32_t base = (fnum2 << block) >> 2;
    uint32_t detune = fm_detune_table[keycode][op.detune & 3];
    base = ((op.detune & 4) ? base - detune : base + detune) & DETUNED_MASK;
    uint32_t step = op.multiple ? base * op.multiple : base >> 1;
    return step & PHASE_MASK;
}

void fm_update_channel(fm_state& fm, uint32_t channel) {
    fm_channel& ch = fm.ch[channel];
    bool special = channel == CH3 && fm.ch3_mode != 0;
    int32_t pm = fm.lfo_enable ? fm.lfo_pm : 0;
    for (uint32_t i = 0; i < 4; i++) {
        uint32_t fnum = ch.fnum, block = ch.block;
        if (special && i < 3) {
            fnum = fm.special_fnum[SPECIAL_INDEX_OF_OPERATOR[i]];
            block = fm.special_block[SPECIAL_INDEX_OF_OPERATOR[i]];
        }
        fm_operator& op = ch.op[i];
        uint32_t keycode = key_code(fnum, block);
        if (keycode != op.keycode) {
            op.keycode = static_cast<uint8_t>(keycode);
            fm_envelope_update_rates(op);
        }
        op.phase_inc = phase_step(fnum, block, keycode, op, ch.pms, pm) << FM_PHASE_SHIFT;
    }
}

// --- LFO ---

// PM step from the LFO position: a triangle of 32 steps, -7..7.
static int32_t lfo_pm_step(uint32_t counter) {
    uint32_t step = counter >> 2;
    int32_t level = static_cast<int32_t>((step & 8) ? 7 - (step & 7) : (step & 7));
    return (step & 16) ? -level : level;
}

static void update_pm_channels(fm_state& fm) {
    for (uint32_t k = 0; k < fm.active_count; k++)
        if (fm.ch[fm.active[k]].pms != 0) fm_update_channel(fm, fm.active[k]);
}

static void clock_lfo(fm_state& fm) {
    if (++fm.lfo_divider < fm_lfo_period[fm.lfo_rate]) return;
    fm.lfo_divider = 0;
    fm.lfo_counter = (fm.lfo_counter + 1) & (LFO_STEPS - 1);
    uint32_t half = LFO_STEPS / 2;
    fm.lfo_am = (fm.lfo_counter < half ? fm.lfo_counter : LFO_STEPS - 1 - fm.lfo_counter) * 2;
    int32_t pm = lfo_pm_step(fm.lfo_counter);
    if (pm != fm.lfo_pm) {
        fm.lfo_pm = pm;
        update_pm_channels(fm);
    }
}

// --- operators and algorithms ---

// One operator sample: phase plus modulation indexes the log-sine table, the
// attenuation (envelope, total level, AM) is added in the log domain and the
// exponent table turns the sum back into a 14-bit signed value. Attenuations
// past the envelope's 0x3FF come out as 0 all the same, so no clamp is needed.
static inline int32_t operator_output(fm_operator& op, int32_t modulation, uint32_t am) {
    uint32_t index = ((op.phase >> (10 + FM_PHASE_SHIFT)) + static_cast<uint32_t>(modulation)) & 0x3FF;
    op.phase += op.phase_inc;
    uint32_t entry = fm_sine_log[index];
    int32_t magnitude = fm_level[(entry & 0x0FFF) + op.att_base + (am & op.am_mask)];
    int32_t sign = -static_cast<int32_t>(entry >> 15);
    return (magnitude ^ sign) - sign;
}

// A modulator's output moves the next operator's phase by half its value
// (a full-scale output is +-4 cycles); two modulators are summed first.
static inline int32_t channel_output(fm_channel& ch, uint32_t am) {
    fm_operator* op = ch.op;
    int32_t feedback = ((ch.fb_prev[0] + ch.fb_prev[1]) >> ch.fb_shift) & ch.fb_mask;
    int32_t s1 = operator_output(op[0], feedback, am);
    ch.fb_prev[1] = ch.fb_prev[0];
    ch.fb_prev[0] = s1;
    int32_t s2, s3;
    switch (ch.algorithm) {
    case 0: // S1 -> S2 -> S3 -> S4
        s2 = operator_output(op[1], s1 >> 1, am);
        s3 = operator_output(op[2], s2 >> 1, am);
        return operator_output(op[3], s3 >> 1, am);
    case 1: // (S1 + S2) -> S3 -> S4
        s2 = operator_output(op[1], 0, am);
        s3 = operator_output(op[2], (s1 + s2) >> 1, am);
        return operator_output(op[3], s3 >> 1, am);
    case 2: // (S1 + (S2 -> S3)) -> S4
        s2 = operator_output(op[1], 0, am);
        s3 = operator_output(op[2], s2 >> 1, am);
        return operator_output(op[3], (s1 + s3) >> 1, am);
    case 3: // ((S1 -> S2) + S3) -> S4
        s2 = operator_output(op[1], s1 >> 1, am);
        s3 = operator_output(op[2], 0, am);
        return operator_output(op[3], (s2 + s3) >> 1, am);
    case 4: // (S1 -> S2) + (S3 -> S4)
        s2 = operator_output(op[1], s1 >> 1, am);
        s3 = operator_output(op[2], 0, am);
        return s2 + operator_output(op[3], s3 >> 1, am);
    case 5: // S1 -> each of S2, S3, S4
        s2 = operator_output(op[1], s1 >> 1, am);
        s3 = operator_output(op[2], s1 >> 1, am);
        return s2 + s3 + operator_output(op[3], s1 >> 1, am);
    case 6: // (S1 -> S2) + S3 + S4
        s2 = operator_output(op[1], s1 >> 1, am);
        s3 = operator_output(op[2], 0, am);
        return s2 + s3 + operator_output(op[3], 0, am);
    default: // S1 + S2 + S3 + S4
        s2 = operator_output(op[1], 0, am);
        s3 = operator_output(op[2], 0, am);
        return s1 + s2 + s3 + operator_output(op[3], 0, am);
    }
}

// --- registers ---

static void write_operator(fm_state& fm, uint32_t channel, uint8_t reg, uint8_t data) {
    fm_operator& op = fm.ch[channel].op[SLOT_TO_OPERATOR[(reg >> 2) & 3]];
    switch (reg & 0xF0) {
    case 0x30: // DT (bits 6-4), MUL (bits 3-0)
        op.detune = (data >> 4) & 7;
        op.multiple = data & 0x0F;
        fm_update_channel(fm, channel);
        break;
    case 0x40: // TL (bits 6-0), 0.75 dB steps
        op.total_level = static_cast<uint32_t>(data & 0x7F) << 3;
        fm_envelope_update_attenuation(op);
        break;
    case 0x50: // KS (bits 7-6), AR (bits 4-0)
        op.key_scale = data >> 6;
        op.attack_rate = data & 0x1F;
        fm_envelope_update_rates(op);
        break;
    case 0x60: // AM enable (bit 7), D1R (bits 4-0)
        op.am_mask = (data & 0x80) ? ~0u : 0u;
        op.decay_rate = data & 0x1F;
        fm_envelope_update_rates(op);
        break;
    case 0x70: // D2R (bits 4-0)
        op.sustain_rate = data & 0x1F;
        fm_envelope_update_rates(op);
        break;
    case 0x80: { // SL (bits 7-4, 3 dB steps; 15 = -93 dB), RR (bits 3-0)
        uint32_t level = data >> 4;
        op.sustain = level == 15 ? 0x3E0 : level << 5;
        op.release_rate = data & 0x0F;
        fm_envelope_update_rates(op);
        break;
    }
    case 0x90: // SSG-EG (bits 3-0)
        op.ssg_eg = data & 0x0F;
        fm_envelope_select(op);
        fm_envelope_update_attenuation(op);
        break;
    }
}

void fm_write(fm_state& fm, uint32_t bank, uint8_t reg, uint8_t data) {
    if (reg == 0x22) { // LFO: enable (bit 3), rate (bits 2-0)
        fm.lfo_enable = data & LFO_ENABLE;
        fm.lfo_rate = data & 7;
        if (!fm.lfo_enable) {
            // A stopped LFO rests at its start: no AM, no PM.
            fm.lfo_divider = 0;
            fm.lfo_counter = 0;
            fm.lfo_am = 0;
            fm.lfo_pm = 0;
        }
        update_pm_channels(fm);
        return;
    }
    if (reg < 0x30) return;
    uint32_t in_bank = reg & 3;
    if (in_bank == 3) return; // no fourth channel in a bank
    uint32_t channel = in_bank + 3 * bank;
    if (reg < 0xA0) {
        write_operator(fm, channel, reg, data);
        return;
    }
    fm_channel& ch = fm.ch[channel];
    switch (reg & 0xFC) {
    case 0xA0: // F-number low byte; takes the latched block and high bits with it
        ch.fnum = (static_cast<uint32_t>(fm.fnum_latch[bank] & 7) << 8) | data;
        ch.block = (fm.fnum_latch[bank] >> 3) & 7;
        fm_update_channel(fm, channel);
        break;
    case 0xA4: // block (bits 5-3), F-number high bits (2-0): latched until A0-A2
        fm.fnum_latch[bank] = data & 0x3F;
        break;
    case 0xA8: // channel-3 special F-number low byte (bank 0 only)
        if (bank != 0) break;
        fm.special_fnum[in_bank] = (static_cast<uint32_t>(fm.special_latch & 7) << 8) | data;
        fm.special_block[in_bank] = (fm.special_latch >> 3) & 7;
        fm_update_channel(fm, CH3);
        break;
    case 0xAC: // channel-3 special block and F-number high bits (bank 0 only)
        if (bank == 0) fm.special_latch = data & 0x3F;
        break;
    case 0xB0: { // feedback (bits 5-3), algorithm (bits 2-0)
        uint32_t feedback = (data >> 3) & 7;
        ch.algorithm = data & 7;
        ch.fb_mask = feedback ? -1 : 0;
        ch.fb_shift = feedback ? static_cast<int32_t>(10 - feedback) : 0;
        break;
    }
    case 0xB4: // L (bit 7), R (bit 6), AMS (bits 5-4), PMS (bits 2-0)
        ch.pan_left = (data & 0x80) ? -1 : 0;
        ch.pan_right = (data & 0x40) ? -1 : 0;
        ch.ams = (data >> 4) & 3;
        ch.pms = data & 7;
        fm_update_channel(fm, channel);
        break;
    }
}

// Register 0x28: operator key bits 4-7 (S1, S2, S3, S4) and the channel in
// bits 2-0 (0-2 the first bank's channels, 4-6 the second's).
void fm_key_write(fm_state& fm, uint8_t data) {
    uint32_t select = data & 7;
    if ((select & 3) == 3) return;
    fm_channel& ch = fm.ch[(select & 3) + ((select & 4) ? 3 : 0)];
    for (uint32_t i = 0; i < 4; i++) {
        fm_operator& op = ch.op[i];
        op.key_register = (data >> (4 + i)) & 1;
        fm_envelope_key(op, op.key_register || op.key_csm);
    }
}

void fm_set_ch3_mode(fm_state& fm, uint8_t ch3_mode) {
    fm.ch3_mode = ch3_mode;
    fm_update_channel(fm, CH3);
}

void fm_csm_key_on(fm_state& fm) {
    if (fm.ch3_mode != CH3_MODE_CSM) return;
    for (fm_operator& op : fm.ch[CH3].op) {
        if (op.key) continue;
        op.key_csm = 1;
        fm_envelope_key(op, true);
        fm.csm_pending = 1;
    }
}

// After one sample the CSM key lets go of the operators the key register
// does not hold.
static void release_csm_keys(fm_state& fm) {
    fm.csm_pending = 0;
    for (fm_operator& op : fm.ch[CH3].op) {
        if (!op.key_csm) continue;
        op.key_csm = 0;
        if (!op.key_register) fm_envelope_key(op, false);
    }
}

// --- reset and generation ---

void fm_reset(fm_state& fm, uint8_t channel_mask) {
    fm = fm_state{};
    for (uint32_t c = 0; c < 6; c++) {
        fm_channel& ch = fm.ch[c];
        ch.exists = (channel_mask >> c) & 1;
        if (ch.exists) fm.active[fm.active_count++] = static_cast<uint8_t>(c);
        ch.pan_left = (PAN_RESET & 0x80) ? -1 : 0;
        ch.pan_right = (PAN_RESET & 0x40) ? -1 : 0;
        for (fm_operator& op : ch.op) {
            op.env = FM_ENV_SILENT;
            op.env_state = FM_EG_RELEASE;
            fm_envelope_update_rates(op);
            fm_envelope_update_attenuation(op);
        }
        fm_update_channel(fm, c);
    }
}

void fm_generate(fm_state& fm, int32_t& left, int32_t& right) {
    if (fm.lfo_enable) clock_lfo(fm);
    if (++fm.eg_divider >= YM_SAMPLES_PER_EG_CLOCK) {
        fm.eg_divider = 0;
        fm_envelope_clock(fm);
    }
    for (uint32_t k = 0; k < fm.active_count; k++) {
        fm_channel& ch = fm.ch[fm.active[k]];
        // Four fully attenuated operators give exactly 0; their phases only
        // matter again after a key-on, which restarts them.
        if ((ch.op[0].att_base & ch.op[1].att_base & ch.op[2].att_base & ch.op[3].att_base) ==
            FM_ENV_SILENT << FM_ATT_SHIFT) {
            ch.fb_prev[0] = ch.fb_prev[1] = 0;
            continue;
        }
        int32_t out = channel_output(ch, (fm.lfo_am >> AM_SHIFT[ch.ams]) << FM_ATT_SHIFT);
        left += out & ch.pan_left;
        right += out & ch.pan_right;
    }
    if (fm.csm_pending) release_csm_keys(fm);
}
