// ADPCM-B of the YM2610: one channel of Yamaha 4-bit ADPCM at a rate set by
// delta-N (rate = delta-N / 65536 x the output rate), with repeat.
//
// Each nibble (high nibble first) moves a 16-bit accumulator by
// (2m + 1) x step / 8 (m = the low three bits, bit 3 the sign), saturating,
// and scales the step by 0.9, 1.2, 1.6, 2.0 or 2.4 (by m), kept within
// 127..24,576. The output is interpolated between the last two decoded
// samples and scaled by the 8-bit level: at level 255 a full-scale sample
// gives about +-8,160.
#include "sound/ym2610/ym2610_internal.h"

namespace {

constexpr uint32_t ADDRESS_MASK = 0xFFFFFF;
constexpr uint32_t BLOCK_SHIFT = 8;       // addresses are given in 256-byte units
constexpr uint32_t POSITION_ONE = 0x10000;
constexpr int32_t ACCUMULATOR_MAX = 32767;
constexpr int32_t ACCUMULATOR_MIN = -32768;
constexpr int32_t STEP_MIN = 127;
constexpr int32_t STEP_MAX = 24576;
constexpr int32_t VOLUME_SHIFT = 10;

// register 0x10
constexpr uint8_t CONTROL_START = 0x80;
constexpr uint8_t CONTROL_REPEAT = 0x10;
constexpr uint8_t CONTROL_RESET = 0x01;

} // namespace

static void restart_decoder(adpcm_b_state& b) {
    b.address = b.start;
    b.accumulator = 0;
    b.step = STEP_MIN;
    b.low_nibble = 0;
    b.finished = 0;
}

static void start(adpcm_b_state& b) {
    restart_decoder(b);
    b.previous = 0;
    b.position = 0;
    b.playing = 1;
}

static void update_level(adpcm_b_state& b) {
    int32_t level = b.regs[0x0B];
    uint8_t pan = b.regs[0x01];
    b.mul_left = (pan & 0x80) ? level : 0;
    b.mul_right = (pan & 0x40) ? level : 0;
}

// Decodes the next nibble. At the end of the sample it starts over when
// repeating and stops otherwise; returns 1 when the end was passed.
static uint8_t next_nibble(adpcm_b_state& b, ym_interface& intf) {
    uint8_t ended = 0;
    if (!b.low_nibble && b.finished) {
        ended = 1;
        if (!b.repeat) {
            b.playing = 0;
            return ended;
        }
        restart_decoder(b);
    }
    uint32_t nibble;
    if (!b.low_nibble) {
        b.byte = intf.ym_external_read(YM_ACCESS_ADPCM_B, b.address);
        nibble = b.byte >> 4;
        b.low_nibble = 1;
    } else {
        nibble = b.byte & 0x0F;
        b.low_nibble = 0;
        if (b.address == b.end)
            b.finished = 1;
        else
            b.address = (b.address + 1) & ADDRESS_MASK;
    }
    uint32_t magnitude = nibble & 7;
    int32_t delta = ((2 * static_cast<int32_t>(magnitude) + 1) * b.step) >> 3;
    int32_t accumulator = (nibble & 8) ? b.accumulator - delta : b.accumulator + delta;
    b.previous = b.accumulator;
    b.accumulator = accumulator > ACCUMULATOR_MAX ? ACCUMULATOR_MAX
                    : accumulator < ACCUMULATOR_MIN ? ACCUMULATOR_MIN : accumulator;
    int32_t step = (b.step * adpcm_b_step_factor[magnitude]) >> 6;
    b.step = step < STEP_MIN ? STEP_MIN : (step > STEP_MAX ? STEP_MAX : step);
    return ended;
}

// --- public ---

void adpcm_b_reset(adpcm_b_state& b) {
    b = adpcm_b_state{};
    b.step = STEP_MIN;
    update_level(b);
}

void adpcm_b_write(adpcm_b_state& b, uint8_t reg, uint8_t data) {
    if (reg < 0x10 || reg >= 0x20) return;
    b.regs[reg - 0x10] = data;
    switch (reg) {
    case 0x10: // control: START (7), REPEAT (4), RESET (0)
        b.repeat = (data & CONTROL_REPEAT) ? 1 : 0;
        if (!(data & CONTROL_RESET) && (data & CONTROL_START))
            start(b);
        else
            b.playing = 0;
        break;
    case 0x11: // L (7), R (6)
    case 0x1B: // level
        update_level(b);
        break;
    case 0x12: case 0x13: // start address, low and high byte
        b.start = static_cast<uint32_t>(b.regs[0x02] | (b.regs[0x03] << 8)) << BLOCK_SHIFT;
        break;
    case 0x14: case 0x15: // end address, low and high byte
        b.end = (static_cast<uint32_t>(b.regs[0x04] | (b.regs[0x05] << 8)) << BLOCK_SHIFT) | 0xFF;
        break;
    case 0x19: case 0x1A: // delta-N, low and high byte
        b.delta_n = b.regs[0x09] | (b.regs[0x0A] << 8);
        break;
    default:
        break;
    }
}

uint8_t adpcm_b_generate(adpcm_b_state& b, ym_interface& intf, int32_t& left, int32_t& right) {
    if (!b.playing) return 0;
    uint8_t ended = 0;
    b.position += b.delta_n;
    if (b.position >= POSITION_ONE) {
        b.position -= POSITION_ONE; // delta-N < 65536: at most one nibble per sample
        ended = next_nibble(b, intf);
        if (!b.playing) return ended;
    }
    int32_t fraction = static_cast<int32_t>(b.position >> 4); // 12 bits keep the product in range
    int32_t sample = b.previous + (((b.accumulator - b.previous) * fraction) >> 12);
    left += (sample * b.mul_left) >> VOLUME_SHIFT;
    right += (sample * b.mul_right) >> VOLUME_SHIFT;
    return ended;
}
