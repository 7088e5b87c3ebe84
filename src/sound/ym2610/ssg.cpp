// SSG of the YM2610: three square-wave tones, the noise generator, the
// mixer, fixed and envelope volumes and the sixteen envelope shapes.
//
// The SSG is clocked every 32 chip clocks, 4.5 times per output frame. At
// each clock a tone's counter counts up and flips the tone when it reaches
// the period (TP, 0 acting as 1); the noise counter shifts the 17-bit noise
// register when it reaches twice NP (at least 2); the envelope counter
// takes one envelope step when it reaches EP (0 acting as 1). The counters
// always run, heard or not, and a shape write restarts the envelope's steps
// but not its counter.
//
// An output frame is the weighted mean of the clocks it spans: two frames
// share nine clocks, the fifth clock counting half in each, and the sum of
// the three channels is scaled by 2/3.
//
// Rather than stepping every clock, each generator keeps the clock of its
// next event; a frame without events costs a few additions. Generators that
// cannot be heard are not stepped at all: they are brought up to date in one
// go when they matter again or their period changes.
#include "sound/ym2610/ym2610_internal.h"

namespace {

constexpr uint64_t NEVER = UINT64_MAX;
constexpr uint32_t NOISE_SEED = 1;
constexpr uint32_t NOISE_CYCLE = (1u << 17) - 1;  // the noise register repeats after this many shifts
constexpr uint32_t ENVELOPE_END = 32;             // steps in one envelope cycle
constexpr uint32_t ENVELOPE_MAX = 31;

// Clocks per frame and their weights (in 18ths of a clock's share of the two frames).
constexpr uint32_t EVEN_FRAME_CLOCKS = 5; // weights 2, 2, 2, 2, 1
constexpr uint32_t ODD_FRAME_CLOCKS = 4;  // the previous frame's last clock 1, then 2, 2, 2, 2
constexpr int32_t WEIGHT_SUM = 9;
constexpr int32_t OUTPUT_SCALE_NUM = 2;   // output = weighted sum x 2 / (3 x 9)
constexpr int32_t OUTPUT_SCALE_DEN = 3 * WEIGHT_SUM;

// register 0x07, mixer (1 = off)
constexpr uint32_t MIXER_NOISE_SHIFT = 3;
// register 0x0D, envelope shape
constexpr uint8_t SHAPE_HOLD = 0x01;
constexpr uint8_t SHAPE_ALTERNATE = 0x02;
constexpr uint8_t SHAPE_ATTACK = 0x04;
constexpr uint8_t SHAPE_CONTINUE = 0x08;
// registers 0x08-0x0A, channel level
constexpr uint8_t LEVEL_ENVELOPE = 0x10;
constexpr uint8_t LEVEL_FIXED = 0x0F;

} // namespace

// --- periods ---

static uint64_t tone_period(const ssg_state& ssg, uint32_t c) {
    uint32_t period = ssg.regs[2 * c] | ((ssg.regs[2 * c + 1] & 0x0F) << 8);
    return period ? period : 1;
}

static uint64_t generator_period(const ssg_state& ssg, uint32_t g) {
    if (g < SSG_NOISE) return tone_period(ssg, g);
    if (g == SSG_NOISE) {
        uint32_t period = 2u * (ssg.regs[6] & 0x1F);
        return period > 2 ? period : 2;
    }
    uint32_t period = ssg.regs[0x0B] | (ssg.regs[0x0C] << 8);
    return period ? period : 1;
}

// --- envelope ---

// Once a cycle ends, a shape without CONTINUE, or with HOLD, stops.
static bool envelope_stops(uint8_t shape) { return (shape & SHAPE_HOLD) || !(shape & SHAPE_CONTINUE); }

static bool envelope_stopped(const ssg_state& ssg) {
    return envelope_stops(ssg.regs[0x0D]) && ssg.env_step >= ENVELOPE_END;
}

// A stopped envelope rests high when CONTINUE is set and ATTACK and
// ALTERNATE differ, else at 0. A running one rises in an attack and falls
// otherwise, turning round every cycle with ALTERNATE.
static uint32_t envelope_volume(const ssg_state& ssg) {
    uint8_t shape = ssg.regs[0x0D];
    bool attack = (shape & SHAPE_ATTACK) != 0;
    bool alternate = (shape & SHAPE_ALTERNATE) != 0;
    if (envelope_stopped(ssg)) return (attack != alternate && (shape & SHAPE_CONTINUE)) ? ENVELOPE_MAX : 0;
    if (alternate && (ssg.env_step & ENVELOPE_END)) attack = !attack;
    return (ssg.env_step & ENVELOPE_MAX) ^ (attack ? 0 : ENVELOPE_MAX);
}

static void envelope_advance(ssg_state& ssg, uint64_t steps) {
    if (envelope_stops(ssg.regs[0x0D])) {
        uint64_t step = ssg.env_step + steps;
        ssg.env_step = step > ENVELOPE_END ? ENVELOPE_END : static_cast<uint32_t>(step);
    } else {
        ssg.env_step += static_cast<uint32_t>(steps); // wraps as the chip's counter does
    }
}

// --- generators ---

static void noise_shift(ssg_state& ssg) {
    uint32_t feedback = (ssg.noise_lfsr ^ (ssg.noise_lfsr >> 3)) & 1;
    ssg.noise_lfsr = (ssg.noise_lfsr | (feedback << 17)) >> 1;
}

// Applies `count` events of generator g.
static void generator_events(ssg_state& ssg, uint32_t g, uint64_t count) {
    if (g < SSG_NOISE) {
        ssg.tone_out[g] ^= static_cast<uint8_t>(count & 1);
    } else if (g == SSG_NOISE) {
        for (uint64_t i = count % NOISE_CYCLE; i > 0; i--) noise_shift(ssg);
    } else {
        envelope_advance(ssg, count);
    }
}

// Brings a generator that was left alone up to the present.
static void catch_up(ssg_state& ssg, uint32_t g) {
    if (ssg.next[g] > ssg.now) return;
    uint64_t period = generator_period(ssg, g);
    uint64_t count = (ssg.now - ssg.next[g]) / period + 1;
    generator_events(ssg, g, count);
    ssg.last[g] = ssg.next[g] + (count - 1) * period;
    ssg.next[g] = ssg.last[g] + period;
}

// --- output ---

// A channel sounds while both its tone and its noise input are high; the
// mixer holds a disabled input high.
static void update_level(ssg_state& ssg) {
    uint32_t mixer = ssg.regs[7];
    uint32_t noise = ssg.noise_lfsr & 1;
    uint32_t env = envelope_volume(ssg);
    int32_t level = 0;
    for (uint32_t c = 0; c < 3; c++) {
        uint32_t tone_high = ssg.tone_out[c] | ((mixer >> c) & 1);
        uint32_t noise_high = noise | ((mixer >> (c + MIXER_NOISE_SHIFT)) & 1);
        if (!(tone_high & noise_high)) continue;
        uint8_t control = ssg.regs[8 + c];
        uint32_t fixed = control & LEVEL_FIXED;
        uint32_t volume = (control & LEVEL_ENVELOPE) ? env : (fixed ? 2 * fixed + 1 : 0);
        level += ssg_amplitude[volume];
    }
    ssg.level = level;
}

// Which generators can change the output: a tone on a channel that may
// sound with its tone enabled, the noise when such a channel takes it, the
// envelope while a channel follows it and it has not stopped.
static void update_schedule(ssg_state& ssg) {
    uint32_t mixer = ssg.regs[7];
    uint32_t heard = 0;
    for (uint32_t c = 0; c < 3; c++) {
        uint8_t control = ssg.regs[8 + c];
        if (!(control & (LEVEL_ENVELOPE | LEVEL_FIXED))) continue;
        if (!((mixer >> c) & 1)) heard |= 1u << c;
        if (!((mixer >> (c + MIXER_NOISE_SHIFT)) & 1)) heard |= 1u << SSG_NOISE;
        if ((control & LEVEL_ENVELOPE) && !envelope_stopped(ssg)) heard |= 1u << SSG_ENVELOPE;
    }
    ssg.heard = heard;
    uint64_t next = NEVER;
    for (uint32_t g = 0; g < SSG_GENERATORS; g++)
        if (((heard >> g) & 1) && ssg.next[g] < next) next = ssg.next[g];
    ssg.next_event = next;
}

// The heard generators' events at clock t.
static void run_events_at(ssg_state& ssg, uint64_t t) {
    for (uint32_t g = 0; g < SSG_GENERATORS; g++) {
        if (!((ssg.heard >> g) & 1) || ssg.next[g] > t) continue;
        generator_events(ssg, g, 1);
        ssg.last[g] = t;
        ssg.next[g] = t + generator_period(ssg, g);
    }
    update_schedule(ssg);
    update_level(ssg);
}

// --- public ---

void ssg_reset(ssg_state& ssg) {
    int32_t last_level = ssg.last_level;
    uint8_t odd_frame = ssg.odd_frame;
    uint64_t now = ssg.now;
    ssg = ssg_state{};
    ssg.last_level = last_level;
    ssg.odd_frame = odd_frame;
    ssg.now = now;
    ssg.noise_lfsr = NOISE_SEED;
    for (uint32_t g = 0; g < SSG_GENERATORS; g++) {
        ssg.last[g] = now;
        ssg.next[g] = now + generator_period(ssg, g);
    }
    update_schedule(ssg);
    update_level(ssg);
}

void ssg_write(ssg_state& ssg, uint8_t reg, uint8_t data) {
    reg &= 0x0F;
    if (reg >= SSG_REGISTERS) return;
    for (uint32_t g = 0; g < SSG_GENERATORS; g++) catch_up(ssg, g);
    ssg.regs[reg] = data;
    // A new period counts from the generator's last event; one already
    // passed ends at the next clock.
    int32_t changed = reg < 6 ? static_cast<int32_t>(reg >> 1)
                      : reg == 6 ? static_cast<int32_t>(SSG_NOISE)
                      : (reg == 0x0B || reg == 0x0C) ? static_cast<int32_t>(SSG_ENVELOPE)
                                                     : -1;
    if (changed >= 0) {
        uint32_t g = static_cast<uint32_t>(changed);
        uint64_t next = ssg.last[g] + generator_period(ssg, g);
        ssg.next[g] = next > ssg.now ? next : ssg.now + 1;
    }
    if (reg == 0x0D) ssg.env_step = 0; // the shape restarts the steps, not the counter
    update_schedule(ssg);
    update_level(ssg);
}

uint8_t ssg_read(const ssg_state& ssg, uint8_t reg) { return reg < SSG_REGISTERS ? ssg.regs[reg] : 0; }

int32_t ssg_generate(ssg_state& ssg) {
    uint32_t clocks = ssg.odd_frame ? ODD_FRAME_CLOCKS : EVEN_FRAME_CLOCKS;
    int32_t sum;
    if (ssg.next_event > ssg.now + clocks) {
        sum = ssg.odd_frame ? ssg.last_level + (WEIGHT_SUM - 1) * ssg.level : WEIGHT_SUM * ssg.level;
    } else {
        sum = ssg.odd_frame ? ssg.last_level : 0;
        for (uint32_t k = 1; k <= clocks; k++) {
            uint64_t t = ssg.now + k;
            if (ssg.next_event <= t) run_events_at(ssg, t);
            sum += (k == EVEN_FRAME_CLOCKS ? 1 : 2) * ssg.level;
        }
    }
    ssg.now += clocks;
    ssg.last_level = ssg.level;
    ssg.odd_frame ^= 1;
    return sum * OUTPUT_SCALE_NUM / OUTPUT_SCALE_DEN;
}
