// The reference YM2610 model behind a small C-style door, so that no other
// test file needs the reference's headers (or its warnings).
#pragma once

#include <cstdint>
#include <vector>

struct reference_chip;

// A reference chip at fidelity 2 (one output frame per 144 chip clocks) that
// reads its sample memory from `rom` (ADPCM-A and ADPCM-B alike; 0 past the
// end). The vector must outlive the chip.
reference_chip* reference_chip_create(const std::vector<uint8_t>* rom);
void reference_chip_destroy(reference_chip* chip);
void reference_chip_reset(reference_chip* chip);
void reference_chip_write(reference_chip* chip, uint32_t offset, uint8_t value);
uint8_t reference_chip_read(reference_chip* chip, uint32_t offset);
// One output frame: FM + ADPCM left, FM + ADPCM right, SSG.
void reference_chip_generate(reference_chip* chip, int32_t out[3]);
