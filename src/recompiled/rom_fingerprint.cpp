// CRC-32 fingerprints of a ROM set's code, shared by the generator, which
// records them beside the entry table, and start-up, which checks them.
#include "recompiled/entry_table.h"

constexpr uint32_t CRC32_POLYNOMIAL = 0xEDB88320;  // the reflected IEEE 802.3 polynomial

uint32_t rom_crc32(const uint8_t* bytes, uint64_t length) {
    uint32_t crc = 0xFFFFFFFF;
    for (uint64_t i = 0; i < length; i++) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; bit++) crc = (crc >> 1) ^ (CRC32_POLYNOMIAL & (0u - (crc & 1)));
    }
    return ~crc;
}

void rom_fingerprint_compute(const uint8_t* program, uint64_t program_size, const uint8_t* system_rom,
                             rom_fingerprint* out) {
    out->translated = 1;
    out->program_crc = rom_crc32(program, program_size);
    out->program_size = program_size;
    out->system_crc = rom_crc32(system_rom, FINGERPRINT_SYSTEM_ROM_BYTES);
}
