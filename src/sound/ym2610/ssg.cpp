// SSG of the YM2610: three square-wave tones, the noise generator, the
// mixer, fixed and envelope volumes and the sixteen envelope shapes.
//
// The SSG runs at a quarter of the chip clock. Time here counts SSG ticks of
// 16 chip clocks, nine to an output frame. A tone output flips every 2 x TP
// ticks (tone frequency = chip clock / (64 x TP), i.e. SSG clock / (16 x TP)),
// the noise register shifts every 4 x NP ticks (chip clock / (64 x NP)) and
// the envelope takes one of its 32 steps every 2 x EP ticks (a cycle lasts
// 1024 x EP chip clocks). A period register of 0 acts as 1.
//
// Rather than stepping every tick, each generator keeps the time of its next
// event; a frame without events costs one comparison. Generators that cannot
// be heard (a tone the mixer turns off, a silent channel, noise no channel
// uses) are not scheduled; they start again from their last event when they
// matter again.
#include "sound/ym2610/ym2610_internal.h"

namespace {

constexpr uint64_t NEVER = UINT64_MAX;
constexpr uint64_t TICKS_PER_FRAME = YM_CLOCKS_PER_SAMPLE / 16;
constexpr uint64_t TONE_TICKS = 2;     // ticks per tone period unit
constexpr uint64_t NOISE_TICKS = 4;    // ticks per noise period unit
constexpr uint64_t ENVELOPE_TICKS = 2; // ticks per envelope period unit
constexpr uint32_t ENVELOPE_STEPS = 32;
constexpr uint32_t ENVELOPE_MAX = 31;
constexpr uint32_t NOISE_SEED = 1;

// register 0x0D, envelope shape
constexpr uint8_t SHAPE_HOLD = 0x01;
constexpr uint8_t SHAPE_ALTERNATE = 0x02;
constexpr uint8_t SHAPE_ATTACK = 0x04;
constexpr uint8_t SHAPE_CONTINUE = 0x08;
// registers 0x08-0x0A, channel level
constexpr uint8_t LEVEL_ENVELOPE = 0x10;
constexpr uint8_t LEVEL_FIXED = 0x0F;

// Bits that read back from each register.
constexpr uint8_t READ_MASK[16] = {0xFF, 0x0F, 0xFF, 0x0F, 0xFF, 0x0F, 0x1F, 0xFF,
                                   0x1F, 0x1F, 0x1F, 0xFF, 0xFF, 0x0F, 0x00, 0x00};

} // namespace

// --- periods and levels ---

static uint64_t tone_period(const ssg_state& ssg, uint32_t c) {
    uint32_t period = ssg.regs[2 * c] | ((ssg.regs[2 * c + 1] & 0x0F) << 8);
    return (period ? period : 1) * TONE_TICKS;
}

static uint64_t noise_period(const ssg_state& ssg) {
    uint32_t period = ssg.regs[6] & 0x1F;
    return (period ? period : 1) * NOISE_TICKS;
}

static uint64_t envelope_period(const ssg_state& ssg) {
    uint32_t period = ssg.regs[0x0B] | (ssg.regs[0x0C] << 8);
    return (period ? period : 1) * ENVELOPE_TICKS;
}

static uint32_t channel_volume(const ssg_state& ssg, uint32_t c) {
    uint8_t level = ssg.regs[8 + c];
    if (level & LEVEL_ENVELOPE) return ssg_volume[ssg.env_level];
    uint32_t fixed = level & LEVEL_FIXED;
    return fixed ? ssg_volume[2 * fixed + 1] : 0;
}

static bool channel_may_sound(const ssg_state& ssg, uint32_t c) {
    return (ssg.regs[8 + c] & (LEVEL_ENVELOPE | LEVEL_FIXED)) != 0;
}

// A channel sounds while both its tone and its noise input are high; the
// mixer (register 7, 1 = off) holds a disabled input high.
static void update_level(ssg_state& ssg) {
    uint32_t mixer = ssg.regs[7];
    uint32_t noise = ssg.noise_lfsr & 1;
    int32_t level = 0;
    for (uint32_t c = 0; c < 3; c++) {
        uint32_t tone_high = ssg.tone_out[c] | ((mixer >> c) & 1);
        uint32_t noise_high = noise | ((mixer >> (c + 3)) & 1);
        if (tone_high & noise_high) level += static_cast<int32_t>(channel_volume(ssg, c));
    }
    ssg.level = level;
}

// --- scheduling ---

static uint64_t next_after(uint64_t last, uint64_t period, uint64_t now) {
    uint64_t next = last + period;
    return next < now ? now : next; // a period cut below the elapsed count ends at once
}

static void update_next_event(ssg_state& ssg) {
    uint64_t next = ssg.noise_next < ssg.env_next ? ssg.noise_next : ssg.env_next;
    for (uint64_t tone : ssg.tone_next) next = tone < next ? tone : next;
    ssg.next_event = next;
}

static void reschedule(ssg_state& ssg) {
    uint32_t mixer = ssg.regs[7];
    bool noise_heard = false;
    for (uint32_t c = 0; c < 3; c++) {
        bool may_sound = channel_may_sound(ssg, c);
        if (may_sound && !((mixer >> (c + 3)) & 1)) noise_heard = true;
        if (may_sound && !((mixer >> c) & 1)) {
            if (ssg.tone_next[c] == NEVER) ssg.tone_last[c] = ssg.now;
            ssg.tone_next[c] = next_after(ssg.tone_last[c], tone_period(ssg, c), ssg.now);
        } else {
            ssg.tone_next[c] = NEVER;
        }
    }
    if (noise_heard) {
        if (ssg.noise_next == NEVER) ssg.noise_last = ssg.now;
        ssg.noise_next = next_after(ssg.noise_last, noise_period(ssg), ssg.now);
    } else {
        ssg.noise_next = NEVER;
    }
    ssg.env_next = ssg.env_holding ? NEVER : next_after(ssg.env_last, envelope_period(ssg), ssg.now);
    update_next_event(ssg);
    update_level(ssg);
}

// --- envelope ---

static void envelope_restart(ssg_state& ssg, uint8_t shape) {
    ssg.env_step = 0;
    ssg.env_attack = (shape & SHAPE_ATTACK) ? 1 : 0;
    ssg.env_holding = 0;
    ssg.env_level = ssg.env_attack ? 0 : ENVELOPE_MAX;
    ssg.env_last = ssg.now;
}

// One step; at the end of a cycle the shape decides: without CONTINUE the
// envelope stops at 0; with HOLD it stops at the level ATTACK ^ ALTERNATE
// names (high or low); otherwise it starts over, turning round on ALTERNATE.
static void envelope_step(ssg_state& ssg) {
    uint8_t shape = ssg.regs[0x0D];
    if (++ssg.env_step < ENVELOPE_STEPS) {
        ssg.env_level = ssg.env_attack ? ssg.env_step : ENVELOPE_MAX - ssg.env_step;
        return;
    }
    if (!(shape & SHAPE_CONTINUE)) {
        ssg.env_holding = 1;
        ssg.env_level = 0;
    } else if (shape & SHAPE_HOLD) {
        ssg.env_holding = 1;
        bool high = ((shape & SHAPE_ATTACK) != 0) != ((shape & SHAPE_ALTERNATE) != 0);
        ssg.env_level = high ? ENVELOPE_MAX : 0;
    } else {
        if (shape & SHAPE_ALTERNATE) ssg.env_attack ^= 1;
        ssg.env_step = 0;
        ssg.env_level = ssg.env_attack ? 0 : ENVELOPE_MAX;
    }
}

// --- events ---

static void run_events_at(ssg_state& ssg, uint64_t t) {
    for (uint32_t c = 0; c < 3; c++) {
        if (ssg.tone_next[c] != t) continue;
        ssg.tone_out[c] ^= 1;
        ssg.tone_last[c] = t;
        ssg.tone_next[c] = t + tone_period(ssg, c);
    }
    if (ssg.noise_next == t) {
        // 17-bit shift register, taps 0 and 3.
        uint32_t feedback = (ssg.noise_lfsr ^ (ssg.noise_lfsr >> 3)) & 1;
        ssg.noise_lfsr = (ssg.noise_lfsr >> 1) | (feedback << 16);
        ssg.noise_last = t;
        ssg.noise_next = t + noise_period(ssg);
    }
    if (ssg.env_next == t) {
        envelope_step(ssg);
        ssg.env_last = t;
        ssg.env_next = ssg.env_holding ? NEVER : t + envelope_period(ssg);
    }
    update_next_event(ssg);
    update_level(ssg);
}

// --- public ---

void ssg_reset(ssg_state& ssg) {
    uint8_t averaged = ssg.averaged;
    ssg = ssg_state{};
    ssg.averaged = averaged;
    ssg.noise_lfsr = NOISE_SEED;
    ssg.env_holding = 1; // no envelope runs until a shape is written
    for (uint64_t& t : ssg.tone_next) t = NEVER;
    ssg.noise_next = NEVER;
    reschedule(ssg);
}

void ssg_write(ssg_state& ssg, uint8_t reg, uint8_t data) {
    reg &= 0x0F;
    ssg.regs[reg] = data;
    if (reg == 0x0D) envelope_restart(ssg, data); // writing the shape restarts the envelope
    reschedule(ssg);
}

uint8_t ssg_read(const ssg_state& ssg, uint8_t reg) {
    reg &= 0x0F;
    return ssg.regs[reg] & READ_MASK[reg];
}

int32_t ssg_generate(ssg_state& ssg) {
    uint64_t end = ssg.now + TICKS_PER_FRAME;
    if (ssg.next_event >= end) {
        ssg.now = end;
        return ssg.level;
    }
    // Events inside the frame: the output is the level's mean over the frame
    // (a box filter against the SSG's far higher rate), or its final value.
    int32_t sum = 0;
    uint64_t t = ssg.now;
    while (ssg.next_event < end) {
        uint64_t event = ssg.next_event;
        sum += ssg.level * static_cast<int32_t>(event - t);
        t = event;
        run_events_at(ssg, event);
    }
    sum += ssg.level * static_cast<int32_t>(end - t);
    ssg.now = end;
    return ssg.averaged ? sum / static_cast<int32_t>(TICKS_PER_FRAME) : ssg.level;
}
