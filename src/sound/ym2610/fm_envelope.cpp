// Envelope generator of the FM operators: attack, decay, sustain and release
// driven by the chip's envelope counter, key scaling, total level and SSG-EG.
//
// The envelope is a 10-bit attenuation in 0.09375 dB units (0 = loudest,
// 0x3FF = silent). It is clocked once every three frames. At each clock the
// phase changes first where it must (a finished attack becomes the decay, a
// decay at the sustain level the sustain phase); then the rate r of the
// phase moves the envelope only when the low (11 - r/4) bits of the counter
// are zero, by the increment of the rate's eight-step pattern at that point.
// The attack moves exponentially (by a sixteenth of the distance to 0 times
// the increment), the other phases linearly.
#include "sound/ym2610/ym2610_internal.h"

namespace {

constexpr uint8_t SSG_EG_ENABLE = 0x08;
constexpr uint8_t SSG_EG_ATTACK = 0x04;    // output starts inverted
constexpr uint8_t SSG_EG_ALTERNATE = 0x02; // invert at the end of each cycle
constexpr uint8_t SSG_EG_HOLD = 0x01;      // stop at the end of the first cycle
constexpr uint32_t SSG_EG_HALF = 0x200;    // an SSG-EG cycle ends at -48 dB
constexpr uint32_t SSG_EG_SPEED = 4;       // SSG-EG decays run four times as fast
// Past this envelope level the operator is silent, even where SSG-EG would
// show the envelope mirrored.
constexpr uint32_t ENV_QUIET = 0x380;
constexpr uint32_t INSTANT_ATTACK_RATE = 62; // rates 62 and 63 attack at once at key-on
constexpr uint32_t MAX_RATE = 63;
constexpr uint32_t EG_COUNTER_MASK = 0x3FFFFFFF;
constexpr uint32_t NEVER = ~0u;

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

// Most operators sit still at most envelope clocks: a rate below 44 moves
// only at clocks whose low (11 - rate / 4) counter bits are clear, a rate of
// 0, a silent decay or release, and an attack at rate 62 or 63 after its
// key-on (the chip's attack never moves at those rates) never. A pending
// change of phase is made at the very next clock, and SSG-EG operators are
// looked at every clock, since their cycle may end at any.
void fm_envelope_select(fm_operator& op) {
    if (op.ssg_eg & SSG_EG_ENABLE) {
        op.eg_mask = 0;
        return;
    }
    if ((op.env_state == FM_EG_ATTACK && op.env == 0) || (op.env_state == FM_EG_DECAY && op.env >= op.sustain)) {
        op.eg_mask = 0;
        return;
    }
    uint32_t rate = op.rate[op.env_state];
    bool still = rate == 0 || (op.env_state == FM_EG_ATTACK ? rate >= INSTANT_ATTACK_RATE : op.env >= FM_ENV_SILENT);
    op.eg_mask = still ? NEVER : (1u << fm_eg_shift[rate]) - 1;
}

// --- output level ---

// The envelope as the operator hears it (SSG-EG may show it mirrored around
// -48 dB) plus the total level. AM is added per frame on top; past 0x3FF
// nothing is heard anyway, so the sum needs no clamp of its own.
void fm_envelope_update_attenuation(fm_operator& op) {
    if (op.env > ENV_QUIET) {
        op.att_base = FM_ATT_SILENT;
        return;
    }
    uint32_t shown = op.ssg_inverted ? (SSG_EG_HALF - op.env) & FM_ENV_SILENT : op.env;
    uint32_t attenuation = shown + op.total_level;
    op.att_base = (attenuation > FM_ENV_SILENT ? FM_ENV_SILENT : attenuation) << FM_ATT_SHIFT;
}

// --- key on / off ---

// A new attack, from a key-on or from the end of a repeating SSG-EG cycle
// (which keeps the phase and the output direction, managed by its caller).
static void start_attack(fm_operator& op) {
    op.env_state = FM_EG_ATTACK;
    if (op.rate[FM_EG_ATTACK] >= INSTANT_ATTACK_RATE) op.env = 0;
}

void fm_envelope_key(fm_operator& op, bool on) {
    op.key = on ? 1 : 0;
    if (on) {
        if (op.env_state != FM_EG_ATTACK) {
            op.ssg_inverted = (op.ssg_eg & SSG_EG_ENABLE) && (op.ssg_eg & SSG_EG_ATTACK) ? 1 : 0;
            op.phase = 0;
            start_attack(op);
        }
    } else if (op.env_state != FM_EG_RELEASE) {
        op.env_state = FM_EG_RELEASE;
        // An inverted SSG-EG output releases from the level it showed.
        if (op.ssg_inverted) {
            op.env = (SSG_EG_HALF - op.env) & FM_ENV_SILENT;
            op.ssg_inverted = 0;
        }
    }
    fm_envelope_update_attenuation(op);
    fm_envelope_select(op);
}

// --- SSG-EG ---

// Every frame, once the envelope has reached -48 dB: a hold shape settles
// on its final direction (and, past the attack, on its final level); a
// repeating shape flips direction (alternate shapes) or restarts the phase
// (plain repeats) and starts a new attack from the decay phases. During an
// attack that began below -48 dB this happens on every frame until the
// attack gets above it. A release ends in silence.
uint8_t fm_envelope_ssg_eg_frame(fm_operator& op) {
    if (!(op.ssg_eg & SSG_EG_ENABLE)) {
        if (op.ssg_inverted) {
            op.ssg_inverted = 0;
            fm_envelope_update_attenuation(op);
        }
        return 0;
    }
    if (!(op.env & SSG_EG_HALF)) return 1;
    if (op.ssg_eg & SSG_EG_HOLD) {
        op.ssg_inverted = ((op.ssg_eg >> 2) ^ (op.ssg_eg >> 1)) & 1;
        if (op.env_state != FM_EG_ATTACK) op.env = op.ssg_inverted ? SSG_EG_HALF : FM_ENV_SILENT;
    } else {
        op.ssg_inverted ^= (op.ssg_eg & SSG_EG_ALTERNATE) ? 1 : 0;
        if (op.env_state == FM_EG_DECAY || op.env_state == FM_EG_SUSTAIN) start_attack(op);
        if (!(op.ssg_eg & SSG_EG_ALTERNATE)) op.phase = 0;
    }
    if (op.env_state == FM_EG_RELEASE) op.env = FM_ENV_SILENT;
    fm_envelope_update_attenuation(op);
    fm_envelope_select(op);
    return 1;
}

// --- clocking ---

static void envelope_step(fm_operator& op, uint32_t counter) {
    if (op.env_state == FM_EG_ATTACK && op.env == 0) op.env_state = FM_EG_DECAY;
    if (op.env_state == FM_EG_DECAY && op.env >= op.sustain) op.env_state = FM_EG_SUSTAIN;

    uint32_t rate = op.rate[op.env_state];
    uint32_t shift = fm_eg_shift[rate];
    if ((counter & ((1u << shift) - 1)) == 0) {
        int32_t increment = fm_eg_increment[rate][(counter >> shift) & 7];
        int32_t env = static_cast<int32_t>(op.env);
        if (op.env_state == FM_EG_ATTACK) {
            if (rate < INSTANT_ATTACK_RATE) env += (~env * increment) >> 4;
        } else {
            // SSG-EG phases run four times as fast and stop at -48 dB.
            if (!(op.ssg_eg & SSG_EG_ENABLE))
                env += increment;
            else if (op.env < SSG_EG_HALF)
                env += static_cast<int32_t>(SSG_EG_SPEED) * increment;
            if (env > static_cast<int32_t>(FM_ENV_SILENT)) env = FM_ENV_SILENT;
        }
        op.env = static_cast<uint32_t>(env);
    }
    fm_envelope_update_attenuation(op);
    fm_envelope_select(op);
}

void fm_envelope_clock(fm_state& fm) {
    uint32_t counter = fm.eg_counter = (fm.eg_counter + 1) & EG_COUNTER_MASK;
    for (uint32_t k = 0; k < fm.active_count; k++) {
        fm_channel& ch = fm.ch[fm.active[k]];
        for (fm_operator& op : ch.op)
            if ((counter & op.eg_mask) == 0) envelope_step(op, counter);
    }
}
