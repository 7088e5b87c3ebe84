// Placeholder until the sound subsystem lands: silence.
#include "sound/sound.h"

int sound_init(const uint8_t*, uint64_t, const uint8_t*, uint64_t, const uint8_t* const[8],
               const uint64_t[8], int) {
    // Zero is also what the full sound_init in sound_timing.cpp returns.
    return 0;
}
void sound_reset() {}
void sound_run_z80() {}
void sound_generate_to_now() {}
// Reports zero frames and leaves the destination buffer unwritten, whatever max is.
uint64_t sound_pull_samples(int16_t (*)[2], uint64_t) { return 0; }
void sound_write_command(uint8_t) {}
uint8_t sound_read_reply() { return 0; }
void sound_select_rom(int) {}
