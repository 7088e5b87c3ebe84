// Envelope generator of the FM operators: attack, decay, sustain and release
// driven by the chip's envelope counter, key scaling, total level and SSG-EG.
//
// The envelope is a 10-bit attenuation in 0.09375 dB units (0 = loudest,
// 0x3FF = silent). It is clocked once every three samples; at each clock a
// rate r moves the envelope only when the low (11 - r/4) bits of the counter
// are zero, by the increment of the rate's eight-step pattern at that point.
// The attack moves exponentially (by a sixteenth of the distance to 0 times
// the increment), the other phases linearly.
#include "sound/ym2610/ym2610_internal.h"

namespace {

constexpr uint8_t SSG_EG_ENABLE = 0x08;
constexpr uint8_t SSG_EG_ATTACK = 0x04;    // output starts inverted
constexpr uint8_t SSG_EG_ALTERNATE = 0x02; // invert at the end of each cycle
constexpr uint8_t SSG_EG_HOLD = 0x01;      // stop at the end of the first cycle
constexpr uint32_t SSG_EG_CYCLE_END = 0x200; // an SSG-EG cycle ends at -48 dB
constexpr uint32_t SSG_EG_SPEED = 4;         // SSG-EG decays run four times as fast
constexpr uint32_t INSTANT_ATTACK_RATE = 62; // rates 62 and 63 attack at once
constexpr uint32_t MAX_RATE = 63;

} // namespace

// --- rates ---

// Rate 0..63 from a register rate: twice the register value plus the key
// scaling (the key code shifted by 3 - KS); a register value of 0 never moves.
static uint32_t effective_rate(uint32_t register_rate, uint32_t keycode, uint32_t key_scale) {
    if (register_rate == 0) return 0;
    uint32_t rate = 2 * register_rate + (keycode >> (3 - key_scale));
    return rate > MAX_RATE ? MAX_RATE : rate;
}

void fm_envelope_update_rates(fm_operator& op) {
    op.rate[FM_EG_ATTACK] = static_cast<uint8_t>(effective_rate(op.attack_rate, op.keycode, op.key_scale));
    op.rate[FM_EG_DECAY] = static_cast<uint8_t>(effective_rate(op.decay_rate, op.keycode, op.key_scale));
    op.rate[FM_EG_SUSTAIN] = static_cast<uint8_t>(effective_rate(op.sustain_rate, op.keycode, op.key_scale));
    // The 4-bit release rate counts as a 5-bit rate with its low bit set.
    op.rate[FM_EG_RELEASE] =
        static_cast<uint8_t>(effective_rate(op.release_rate * 2u + 1u, op.keycode, op.key_scale));
    fm_envelope_select(op);
}

// The decay gives way to the sustain phase as soon as the envelope is at
// the sustain level, whatever the decay rate (with SL 0 at once). Then: most
// operators sit still at most envelope clocks: a rate below 44 moves only at
// clocks whose low (11 - rate / 4) counter bits are clear, a rate of 0 or a
// silent release never. SSG-EG operators are looked at every clock, since
// their cycle may end at any.
void fm_envelope_select(fm_operator& op) {
    constexpr uint32_t NEVER = ~0u;
    if (op.env_state == FM_EG_DECAY && op.env >= op.sustain) op.env_state = FM_EG_SUSTAIN;
    if (op.ssg_eg & SSG_EG_ENABLE) {
        op.eg_mask = 0;
        return;
    }
    uint32_t rate = op.rate[op.env_state];
    if (rate == 0 || (op.env >= FM_ENV_SILENT && op.env_state != FM_EG_ATTACK))
        op.eg_mask = NEVER;
    else
        op.eg_mask = (1u << fm_eg_shift[rate]) - 1;
}

// --- output level ---

// The envelope as the operator hears it: SSG-EG may show it upside down
// (mirrored around -48 dB) while the key is on.
static uint32_t envelope_output(const fm_operator& op) {
    if ((op.ssg_eg & SSG_EG_ENABLE) && op.key) {
        uint32_t inverted = op.ssg_inverted ^ ((op.ssg_eg & SSG_EG_ATTACK) ? 1u : 0u);
        if (inverted) return (SSG_EG_CYCLE_END - op.env) & FM_ENV_SILENT;
    }
    return op.env;
}

void fm_envelope_update_attenuation(fm_operator& op) {
    uint32_t attenuation = envelope_output(op) + op.total_level;
    op.att_base = (attenuation > FM_ENV_SILENT ? FM_ENV_SILENT : attenuation) << FM_ATT_SHIFT;
}

// --- key on / off ---

void fm_envelope_key(fm_operator& op, bool on) {
    if (on == (op.key != 0)) return;
    if (on) {
        op.key = 1;
        op.phase = 0;
        op.ssg_inverted = 0;
        op.env_state = FM_EG_ATTACK;
        if (op.rate[FM_EG_ATTACK] >= INSTANT_ATTACK_RATE) {
            op.env = 0;
            op.env_state = FM_EG_DECAY;
        }
    } else {
        // An inverted SSG-EG output releases from the level it showed.
        op.env = envelope_output(op);
        op.key = 0;
        op.ssg_inverted = 0;
        op.env_state = FM_EG_RELEASE;
    }
    fm_envelope_select(op);
    fm_envelope_update_attenuation(op);
}

// --- clocking ---

// End of an SSG-EG cycle (the envelope has reached -48 dB after its attack):
// hold where it is, or start again with an attack, flipping the output
// direction on alternate shapes and restarting the phase on plain repeats.
static void ssg_eg_cycle_end(fm_operator& op) {
    if (op.ssg_eg & SSG_EG_HOLD) {
        if (op.ssg_eg & SSG_EG_ALTERNATE) op.ssg_inverted = 1;
        return;
    }
    if (op.ssg_eg & SSG_EG_ALTERNATE)
        op.ssg_inverted ^= 1;
    else
        op.phase = 0;
    op.env_state = FM_EG_ATTACK;
    if (op.rate[FM_EG_ATTACK] >= INSTANT_ATTACK_RATE) {
        op.env = 0;
        op.env_state = FM_EG_DECAY;
    }
}

static void envelope_step(fm_operator& op, uint32_t counter) {
    bool ssg_eg = (op.ssg_eg & SSG_EG_ENABLE) != 0;
    uint8_t state = op.env_state;
    if (ssg_eg && op.key && op.env >= SSG_EG_CYCLE_END && op.env_state != FM_EG_ATTACK) ssg_eg_cycle_end(op);

    uint32_t rate = op.rate[op.env_state];
    uint32_t shift = fm_eg_shift[rate];
    if ((counter & ((1u << shift) - 1)) == 0) {
        uint32_t increment = fm_eg_increment[rate][(counter >> shift) & 7];
        if (op.env_state == FM_EG_ATTACK) {
            int32_t env = static_cast<int32_t>(op.env);
            if (rate >= INSTANT_ATTACK_RATE)
                env = 0;
            else if (increment != 0)
                env += (~env * static_cast<int32_t>(increment)) >> 4;
            if (env <= 0) {
                env = 0;
                op.env_state = FM_EG_DECAY;
            }
            op.env = static_cast<uint32_t>(env);
        } else {
            if (ssg_eg) {
                // SSG-EG phases run four times as fast and stop at the cycle
                // end; a release that gets there goes silent.
                if (op.env < SSG_EG_CYCLE_END)
                    op.env += SSG_EG_SPEED * increment;
                else if (op.env_state == FM_EG_RELEASE)
                    op.env = FM_ENV_SILENT;
            } else {
                op.env += increment;
            }
            if (op.env > FM_ENV_SILENT) op.env = FM_ENV_SILENT;
        }
    }
    if (op.env_state == FM_EG_DECAY && op.env >= op.sustain) op.env_state = FM_EG_SUSTAIN;
    if (op.env_state != state || op.env >= FM_ENV_SILENT) fm_envelope_select(op);
    fm_envelope_update_attenuation(op);
}

void fm_envelope_clock(fm_state& fm) {
    uint32_t counter = ++fm.eg_counter;
    for (uint32_t k = 0; k < fm.active_count; k++) {
        fm_channel& ch = fm.ch[fm.active[k]];
        for (fm_operator& op : ch.op)
            if ((counter & op.eg_mask) == 0) envelope_step(op, counter);
    }
}
