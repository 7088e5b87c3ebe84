// The sound subsystem as the rest of the system sees it: the Z80 sound
// processor with its bus and latches, the FM/ADPCM chip, and the sample ring.
#pragma once

#include <cstdint>

// The system sound ROM is addressed as 128 KB; reads past system_rom_size give 0xFF.
int sound_init(const uint8_t* game_rom, uint64_t game_rom_size, const uint8_t* system_rom,
               uint64_t system_rom_size, const uint8_t* const sample_roms[8],
               const uint64_t sample_sizes[8], int sample_count);
void sound_reset();
void sound_run_z80();
void sound_generate_to_now();
uint64_t sound_pull_samples(int16_t (*destination)[2], uint64_t max);

void sound_write_command(uint8_t value);
uint8_t sound_read_reply();
void sound_select_rom(int select);
