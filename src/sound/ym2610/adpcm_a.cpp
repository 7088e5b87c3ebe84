// ADPCM-A of the YM2610: six channels of 4-bit ADPCM played at the chip
// clock / 432 (18,519 Hz at 8 MHz, one nibble every third output frame).
//
// Each nibble (high nibble of a byte first) moves a 12-bit accumulator by
// (2m + 1) x step / 8 (m = the nibble's low three bits, bit 3 the sign),
// wrapping round at 12 bits, and adapts the step through a 49-entry table.
// A sample runs from its start address (in 256-byte units) up to the end
// of its end block, which is checked on the low 20 address bits before
// each byte; a channel that gets there stops and raises its end flag.
//
// Volume: the channel level IL (5 bits) and the total level ATL (6 bits)
// add up to an attenuation v = (31 - IL) + (63 - ATL); v >= 63 is silence,
// otherwise each 8 steps halve the output and within them the multiplier
// runs 15/15 .. 8/15. Full scale at v = 0 is about +-15,350.
#include "sound/ym2610/ym2610_internal.h"

namespace {

constexpr uint32_t BLOCK_SHIFT = 8;        // addresses are given in 256-byte units
constexpr uint32_t END_COMPARE_MASK = 0xFFFFF;
constexpr uint32_t ACCUMULATOR_MASK = 0xFFF;
constexpr uint32_t SILENT_ATTENUATION = 63;
constexpr uint32_t BASE_SHIFT = 5;         // the 12-bit sample is first widened to 16 bits
constexpr int32_t OUTPUT_LSB_MASK = ~3;    // the output's two low bits are always clear
constexpr uint8_t DUMP = 0x80;             // register 0x00: 1 = key off the channels named
constexpr uint8_t LEVEL_RESET = 0xDF;      // both sides on, full channel level
constexpr uint32_t CHANNELS = 6;

} // namespace

// --- output ---

static int32_t channel_value(const adpcm_a_channel& ch) {
    int32_t sample = static_cast<int16_t>(static_cast<uint16_t>(ch.accumulator << 4));
    return ((sample * ch.volume_mul) >> ch.volume_shift) & OUTPUT_LSB_MASK;
}

static void update_sums(adpcm_a_state& a) {
    int32_t left = 0, right = 0;
    for (const adpcm_a_channel& ch : a.ch) {
        int32_t value = channel_value(ch);
        left += value & ch.pan_left;
        right += value & ch.pan_right;
    }
    a.out_left = left;
    a.out_right = right;
}

static void update_volume(adpcm_a_state& a, uint32_t c) {
    adpcm_a_channel& ch = a.ch[c];
    uint8_t control = a.regs[0x08 + c];
    uint32_t attenuation = (31u - (control & 0x1F)) + (63u - (a.regs[0x01] & 0x3F));
    ch.volume_mul = attenuation >= SILENT_ATTENUATION ? 0 : static_cast<int32_t>(15 - (attenuation & 7));
    ch.volume_shift = BASE_SHIFT + (attenuation >> 3);
    ch.pan_left = (control & 0x80) ? -1 : 0;
    ch.pan_right = (control & 0x40) ? -1 : 0;
}

// --- key on / off ---

static void update_end(adpcm_a_state& a, uint32_t c) {
    uint32_t block = a.regs[0x20 + c] | (a.regs[0x28 + c] << 8);
    a.ch[c].end_match = ((block + 1) << BLOCK_SHIFT) & END_COMPARE_MASK;
}

static void key_on(adpcm_a_state& a, uint32_t c) {
    adpcm_a_channel& ch = a.ch[c];
    uint32_t block = a.regs[0x10 + c] | (a.regs[0x18 + c] << 8);
    ch.address = block << BLOCK_SHIFT;
    ch.accumulator = 0;
    ch.step_index = 0;
    ch.low_nibble = 0;
    ch.byte = 0;
    ch.playing = 1;
}

// One nibble of a playing channel; returns 1 when the channel has just ended.
static uint8_t clock_channel(adpcm_a_channel& ch, ym_interface& intf) {
    uint32_t nibble;
    if (!ch.low_nibble) {
        if (((ch.address & END_COMPARE_MASK) ^ ch.end_match) == 0) {
            ch.playing = 0;
            ch.accumulator = 0;
            return 1;
        }
        ch.byte = intf.ym_external_read(YM_ACCESS_ADPCM_A, ch.address++);
        nibble = ch.byte >> 4;
        ch.low_nibble = 1;
    } else {
        nibble = ch.byte & 0x0F;
        ch.low_nibble = 0;
    }
    const adpcm_a_decode_entry& decode = adpcm_a_decode[ch.step_index][nibble];
    ch.accumulator = (ch.accumulator + static_cast<uint32_t>(decode.delta)) & ACCUMULATOR_MASK;
    ch.step_index = decode.next_index;
    return 0;
}

// --- public ---

void adpcm_a_reset(adpcm_a_state& a) {
    a = adpcm_a_state{};
    for (uint32_t c = 0; c < CHANNELS; c++) {
        a.regs[0x08 + c] = LEVEL_RESET;
        update_volume(a, c);
        update_end(a, c);
    }
    update_sums(a);
}

void adpcm_a_write(adpcm_a_state& a, uint8_t reg, uint8_t data) {
    if (reg >= sizeof a.regs) return;
    a.regs[reg] = data;
    switch (reg) {
    case 0x00: // key on (bit 7 = 0) or dump (bit 7 = 1) of the channels in bits 5-0
        for (uint32_t c = 0; c < CHANNELS; c++) {
            if (!((data >> c) & 1)) continue;
            if (data & DUMP)
                a.ch[c].playing = 0; // the sample value stays until the next clock
            else
                key_on(a, c);
        }
        break;
    case 0x01: // total level ATL (bits 5-0)
        for (uint32_t c = 0; c < CHANNELS; c++) update_volume(a, c);
        break;
    case 0x08: case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: // L (7), R (6), level IL (4-0)
        update_volume(a, reg - 0x08u);
        break;
    case 0x20: case 0x21: case 0x22: case 0x23: case 0x24: case 0x25: // end address, low byte
    case 0x28: case 0x29: case 0x2A: case 0x2B: case 0x2C: case 0x2D: // end address, high byte
        update_end(a, reg & 7u);
        break;
    default: // start addresses 0x10-0x15 (low) and 0x18-0x1D (high): used at key-on
        break;
    }
    update_sums(a);
}

uint8_t adpcm_a_clock(adpcm_a_state& a, ym_interface& intf) {
    uint8_t ended = 0;
    for (uint32_t c = 0; c < CHANNELS; c++) {
        adpcm_a_channel& ch = a.ch[c];
        if (ch.playing)
            ended |= static_cast<uint8_t>(clock_channel(ch, intf) << c);
        else
            ch.accumulator = 0;
    }
    update_sums(a);
    return ended;
}
