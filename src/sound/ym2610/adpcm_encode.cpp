// ADPCM-A and ADPCM-B encoders. Each runs the chip's decoder alongside and,
// for every sample, tries the sixteen nibbles and keeps the one whose decoded
// value is nearest the input (ties to the smaller magnitude).
//
// The two decoders differ at the edges: ADPCM-B's accumulator saturates, so
// any nibble is safe; ADPCM-A's wraps round at 12 bits, so a nibble that
// would carry it past either end is never chosen (the smallest step towards
// zero always stays inside, so there is always a choice).
#include "sound/ym2610/adpcm_encode.h"

#include "sound/ym2610/ym2610_internal.h"

namespace {

constexpr int32_t A_MAX = 2047;
constexpr int32_t A_MIN = -2048;
constexpr int32_t A_STEP_INDEX_MAX = 48;
constexpr int32_t B_MAX = 32767;
constexpr int32_t B_MIN = -32768;
constexpr int32_t B_STEP_MIN = 127;
constexpr int32_t B_STEP_MAX = 24576;

} // namespace

static int32_t clamp(int32_t value, int32_t low, int32_t high) {
    return value < low ? low : (value > high ? high : value);
}

static int32_t unclamped(int32_t accumulator, int32_t step, uint32_t nibble) {
    int32_t delta = ((2 * static_cast<int32_t>(nibble & 7) + 1) * step) >> 3;
    return (nibble & 8) ? accumulator - delta : accumulator + delta;
}

static int32_t decoded(int32_t accumulator, int32_t step, uint32_t nibble, int32_t low, int32_t high) {
    return clamp(unclamped(accumulator, step, nibble), low, high);
}

// `wraps`: the decoder wraps round instead of saturating, so nibbles that
// leave low..high are out.
static uint32_t best_nibble(int32_t target, int32_t accumulator, int32_t step, int32_t low, int32_t high, bool wraps) {
    uint32_t best = 0;
    int32_t best_error = INT32_MAX;
    for (uint32_t nibble = 0; nibble < 16; nibble++) {
        int32_t value = unclamped(accumulator, step, nibble);
        if (wraps && (value < low || value > high)) continue;
        int32_t error = clamp(value, low, high) - target;
        if (error < 0) error = -error;
        if (error < best_error) {
            best_error = error;
            best = nibble;
        }
    }
    return best;
}

static void put_nibble(uint8_t* out, size_t i, uint32_t nibble) {
    if (i & 1)
        out[i >> 1] = static_cast<uint8_t>(out[i >> 1] | nibble);
    else
        out[i >> 1] = static_cast<uint8_t>(nibble << 4);
}

size_t adpcm_a_encode(const int16_t* pcm, size_t count, uint8_t* out) {
    int32_t accumulator = 0, index = 0;
    size_t padded = count + (count & 1);
    for (size_t i = 0; i < padded; i++) {
        int32_t target = i < count ? clamp((pcm[i] + 8) >> 4, A_MIN, A_MAX) : 0;
        int32_t step = adpcm_a_step_size[index];
        uint32_t nibble = best_nibble(target, accumulator, step, A_MIN, A_MAX, true);
        accumulator = unclamped(accumulator, step, nibble);
        index = clamp(index + adpcm_a_step_adjust[nibble & 7], 0, A_STEP_INDEX_MAX);
        put_nibble(out, i, nibble);
    }
    return padded / 2;
}

size_t adpcm_b_encode(const int16_t* pcm, size_t count, uint8_t* out) {
    int32_t accumulator = 0, step = B_STEP_MIN;
    size_t padded = count + (count & 1);
    for (size_t i = 0; i < padded; i++) {
        int32_t target = i < count ? pcm[i] : 0;
        uint32_t nibble = best_nibble(target, accumulator, step, B_MIN, B_MAX, false);
        accumulator = decoded(accumulator, step, nibble, B_MIN, B_MAX);
        step = clamp((step * adpcm_b_step_factor[nibble & 7]) >> 6, B_STEP_MIN, B_STEP_MAX);
        put_nibble(out, i, nibble);
    }
    return padded / 2;
}
