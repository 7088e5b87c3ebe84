// Encoders for the YM2610's two ADPCM formats, for our own sample ROMs and
// for the tests. Both write two samples per byte, the first in the high
// nibble, and choose each nibble so that the chip's decoder lands as close
// as it can to the input.
#pragma once

#include <cstddef>
#include <cstdint>

// Sample data for both units starts and ends on 256-byte blocks.
constexpr size_t ADPCM_BLOCK_BYTES = 256;

// ADPCM-A: 16-bit samples (their top 12 bits are coded) at the chip's
// ADPCM-A rate. Writes (count + 1) / 2 bytes to out; returns that count.
size_t adpcm_a_encode(const int16_t* pcm, size_t count, uint8_t* out);

// ADPCM-B: 16-bit samples. Writes (count + 1) / 2 bytes; returns that count.
size_t adpcm_b_encode(const int16_t* pcm, size_t count, uint8_t* out);
