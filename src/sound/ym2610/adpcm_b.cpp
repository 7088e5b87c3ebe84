// ADPCM-B of the YM2610: one channel of Yamaha 4-bit ADPCM at a rate set by
// delta-N (rate = delta-N / 65536 x the output rate), with repeat.
//
// Each nibble (high nibble first) moves a 16-bit accumulator by
// (2m + 1) x step / 8 (m = the low three bits, bit 3 the sign), saturating,
// and scales the step by 0.9, 1.2, 1.6, 2.0 or 2.4 (by m), kept within
// 127..24,576. When the low nibble of the end block's last byte has been
// fetched, the unit either starts over from the start address with a fresh
// decoder (repeat: that nibble then lands on the fresh state, and no end is
// signalled) or stops, silent, and signals the end.
//
// The output is interpolated between the last two decoded samples and
// scaled by the 8-bit level: level x sample / 512. A stopped unit keeps
// giving its last value until it is started again or reset.
#include "sound/ym2610/ym2610_internal.h"

namespace {

constexpr uint32_t ADDRESS_MASK = 0xFFFFFF;
constexpr uint32_t BLOCK_SHIFT = 8;       // addresses are given in 256-byte units
constexpr uint32_t POSITION_ONE = 0x10000;
constexpr int32_t ACCUMULATOR_MAX = 32767;
constexpr int32_t ACCUMULATOR_MIN = -32768;
constexpr int32_t STEP_MIN = 127;
constexpr int32_t STEP_MAX = 24576;
constexpr int32_t LEVEL_SHIFT = 9;

// register 0x10, control
constexpr uint8_t CONTROL_START = 0x80;
constexpr uint8_t CONTROL_RECORD = 0x40;   // never set on this chip
constexpr uint8_t CONTROL_EXTERNAL = 0x20; // always set on this chip: samples come from sample memory
constexpr uint8_t CONTROL_REPEAT = 0x10;
constexpr uint8_t CONTROL_RESET = 0x01;
// register 0x11, pan
constexpr uint8_t PAN_LEFT = 0x80;
constexpr uint8_t PAN_RIGHT = 0x40;

} // namespace

static uint32_t block_register(const adpcm_b_state& b, uint32_t low_index) {
    return b.regs[low_index] | (b.regs[low_index + 1] << 8);
}

// A fresh decoder, no end reached.
static void clear_decoder(adpcm_b_state& b) {
    b.end_reached = 0;
    b.low_nibble = 0;
    b.byte = 0;
    b.position = 0;
    b.accumulator = 0;
    b.previous = 0;
    b.step = STEP_MIN;
}

// Playing from the top of the sample.
static void load_start(adpcm_b_state& b) {
    clear_decoder(b);
    b.playing = 1;
    b.address = block_register(b, 0x02) << BLOCK_SHIFT;
}

// Everything but the registers back to rest.
static void reset_channel(adpcm_b_state& b) {
    clear_decoder(b);
    b.playing = 0;
    b.address = 0;
}

static void decode_nibble(adpcm_b_state& b, uint32_t nibble) {
    uint32_t magnitude = nibble & 7;
    int32_t delta = ((2 * static_cast<int32_t>(magnitude) + 1) * b.step) >> 3;
    int32_t accumulator = (nibble & 8) ? b.accumulator - delta : b.accumulator + delta;
    b.previous = b.accumulator;
    b.accumulator = accumulator > ACCUMULATOR_MAX ? ACCUMULATOR_MAX
                    : accumulator < ACCUMULATOR_MIN ? ACCUMULATOR_MIN : accumulator;
    int32_t step = (b.step * adpcm_b_step_factor[magnitude]) >> 6;
    b.step = step < STEP_MIN ? STEP_MIN : (step > STEP_MAX ? STEP_MAX : step);
}

// --- public ---

void adpcm_b_reset(adpcm_b_state& b) {
    b = adpcm_b_state{};
    reset_channel(b);
}

void adpcm_b_write(adpcm_b_state& b, uint8_t reg, uint8_t data) {
    if (reg < 0x10 || reg >= 0x1C) return;
    uint32_t index = reg - 0x10u;
    if (index == 0) data = static_cast<uint8_t>((data | CONTROL_EXTERNAL) & ~CONTROL_RECORD);
    b.regs[index] = data;
    switch (reg) {
    case 0x10: // control: START (7), REPEAT (4), RESET (0)
        if (data & CONTROL_START)
            load_start(b);
        else
            b.end_reached = 0;
        if (data & CONTROL_RESET) reset_channel(b);
        break;
    case 0x11: // L (7), R (6)
        b.pan_left = (data & PAN_LEFT) ? -1 : 0;
        b.pan_right = (data & PAN_RIGHT) ? -1 : 0;
        break;
    default: // addresses, delta-N and level are read where they are used
        break;
    }
}

void adpcm_b_clock(adpcm_b_state& b, ym_interface& intf) {
    if (!b.playing) return;
    if (!(b.regs[0x00] & CONTROL_START)) {
        b.playing = 0;
        return;
    }
    uint32_t position = b.position + block_register(b, 0x09);
    b.position = position & (POSITION_ONE - 1);
    if (position < POSITION_ONE) return;
    if (!b.low_nibble) b.byte = intf.ym_external_read(YM_ACCESS_ADPCM_B, b.address);
    uint32_t nibble = b.low_nibble ? b.byte & 0x0F : b.byte >> 4;
    b.low_nibble ^= 1;
    if (!b.low_nibble) { // both nibbles of the byte fetched
        uint32_t end = ((block_register(b, 0x04) + 1) << BLOCK_SHIFT) - 1;
        if (b.address == end) {
            if (!(b.regs[0x00] & CONTROL_REPEAT)) {
                b.accumulator = 0;
                b.previous = 0;
                b.playing = 0;
                b.end_reached = 1;
                return;
            }
            load_start(b);
        } else {
            b.address = (b.address + 1) & ADDRESS_MASK;
        }
    }
    decode_nibble(b, nibble);
}

void adpcm_b_output(const adpcm_b_state& b, int32_t& left, int32_t& right) {
    int32_t position = static_cast<int32_t>(b.position);
    int32_t sample = (b.previous * (static_cast<int32_t>(POSITION_ONE) - position) + b.accumulator * position) >> 16;
    int32_t value = (sample * b.regs[0x0B]) >> LEVEL_SHIFT;
    left += value & b.pan_left;
    right += value & b.pan_right;
}
