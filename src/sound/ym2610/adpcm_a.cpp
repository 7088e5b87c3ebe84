// ADPCM-A of the YM2610: six channels of 4-bit ADPCM played at the chip
// clock / 432 (18,519 Hz at 8 MHz, one nibble every third output frame).
//
// Each nibble (high nibble of a byte first) moves a 12-bit accumulator by
// (2m + 1) x step / 8 (m = the nibble's low three bits, bit 3 the sign) and
// adapts the step through a 49-entry table. A sample runs from its start
// address (in 256-byte units) to the last byte of its end block; a channel
// that has played its end byte stops and raises its end flag.
//
// Volume: the channel level IL (5 bits) and the total level ATL (6 bits)
// attenuate in 0.75 dB steps from the maximum at IL = 31, ATL = 63, where
// the output is the accumulator x 4.
#include "sound/ym2610/ym2610_internal.h"

namespace {

constexpr uint32_t ADDRESS_MASK = 0xFFFFFF;
constexpr uint32_t BLOCK_SHIFT = 8;        // addresses are given in 256-byte units
constexpr int32_t ACCUMULATOR_MAX = 2047;
constexpr int32_t ACCUMULATOR_MIN = -2048;
constexpr int32_t VOLUME_SHIFT = 10;       // multiplier 4096 = accumulator x 4
constexpr uint8_t DUMP = 0x80;             // register 0x00: 1 = key off the channels named
constexpr uint32_t CHANNELS = 6;

} // namespace

// --- volume ---

static void update_output(adpcm_a_channel& ch) {
    ch.out_left = (ch.accumulator * ch.mul_left) >> VOLUME_SHIFT;
    ch.out_right = (ch.accumulator * ch.mul_right) >> VOLUME_SHIFT;
}

static void update_sums(adpcm_a_state& a) {
    int32_t left = 0, right = 0;
    for (const adpcm_a_channel& ch : a.ch) {
        left += ch.out_left;
        right += ch.out_right;
    }
    a.out_left = left;
    a.out_right = right;
}

static void update_volume(adpcm_a_state& a, uint32_t c) {
    adpcm_a_channel& ch = a.ch[c];
    uint8_t control = a.regs[0x08 + c];
    uint32_t attenuation = (31u - (control & 0x1F)) + (63u - (a.regs[0x01] & 0x3F));
    int32_t mul = adpcm_a_volume[attenuation];
    ch.mul_left = (control & 0x80) ? mul : 0;
    ch.mul_right = (control & 0x40) ? mul : 0;
    update_output(ch);
}

// --- key on / off ---

static uint32_t end_address(const adpcm_a_state& a, uint32_t c) {
    uint32_t block = a.regs[0x20 + c] | (a.regs[0x28 + c] << 8);
    return (block << BLOCK_SHIFT) | 0xFF;
}

static void key_on(adpcm_a_state& a, uint32_t c) {
    adpcm_a_channel& ch = a.ch[c];
    uint32_t block = a.regs[0x10 + c] | (a.regs[0x18 + c] << 8);
    ch.address = block << BLOCK_SHIFT;
    ch.end = end_address(a, c);
    ch.accumulator = 0;
    ch.step_index = 0;
    ch.low_nibble = 0;
    ch.finished = 0;
    ch.playing = 1;
    update_output(ch);
}

static void stop(adpcm_a_channel& ch) {
    ch.playing = 0;
    ch.accumulator = 0;
    update_output(ch);
}

// --- public ---

void adpcm_a_reset(adpcm_a_state& a) {
    a = adpcm_a_state{};
    for (uint32_t c = 0; c < CHANNELS; c++) update_volume(a, c);
}

void adpcm_a_write(adpcm_a_state& a, uint8_t reg, uint8_t data) {
    if (reg >= sizeof a.regs) return;
    a.regs[reg] = data;
    switch (reg) {
    case 0x00: // key on (bit 7 = 0) or dump (bit 7 = 1) of the channels in bits 5-0
        for (uint32_t c = 0; c < CHANNELS; c++) {
            if (!((data >> c) & 1)) continue;
            if (data & DUMP)
                stop(a.ch[c]);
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
        a.ch[reg & 7].end = end_address(a, reg & 7u);
        break;
    default: // start addresses 0x10-0x15 (low) and 0x18-0x1D (high): used at key-on
        break;
    }
    update_sums(a);
}

uint8_t adpcm_a_clock(adpcm_a_state& a, ym_interface& intf) {
    if (++a.divider < YM_SAMPLES_PER_ADPCM_A) return 0;
    a.divider = 0;
    uint8_t ended = 0;
    for (uint32_t c = 0; c < CHANNELS; c++) {
        adpcm_a_channel& ch = a.ch[c];
        if (!ch.playing) continue;
        uint32_t nibble;
        if (!ch.low_nibble) {
            if (ch.finished) {
                a.out_left -= ch.out_left;
                a.out_right -= ch.out_right;
                stop(ch);
                ended |= static_cast<uint8_t>(1u << c);
                continue;
            }
            ch.byte = intf.ym_external_read(YM_ACCESS_ADPCM_A, ch.address);
            nibble = ch.byte >> 4;
            ch.low_nibble = 1;
        } else {
            nibble = ch.byte & 0x0F;
            ch.low_nibble = 0;
            if (ch.address == ch.end)
                ch.finished = 1;
            else
                ch.address = (ch.address + 1) & ADDRESS_MASK;
        }
        const adpcm_a_decode_entry& decode = adpcm_a_decode[static_cast<uint32_t>(ch.step_index)][nibble];
        int32_t accumulator = ch.accumulator + decode.delta;
        // Well-formed data never leaves 12 bits; the accumulator saturates.
        accumulator = accumulator > ACCUMULATOR_MAX ? ACCUMULATOR_MAX : accumulator;
        ch.accumulator = accumulator < ACCUMULATOR_MIN ? ACCUMULATOR_MIN : accumulator;
        ch.step_index = decode.next_index;
        int32_t left = ch.out_left, right = ch.out_right;
        update_output(ch);
        a.out_left += ch.out_left - left;
        a.out_right += ch.out_right - right;
    }
    return ended;
}
