// Start-up's check that the linked routines belong to the loaded ROM set.
#include "recompiled/entry_table.h"

int recompiled_routines_fit(const uint8_t* program, uint64_t program_size, const uint8_t* system_rom) {
    const rom_fingerprint& made_for = entry_table_fingerprint;
    if (!made_for.translated) return 1;
    rom_fingerprint loaded;
    rom_fingerprint_compute(program, program_size, system_rom, &loaded);
    return loaded.program_size == made_for.program_size && loaded.program_crc == made_for.program_crc &&
           loaded.system_crc == made_for.system_crc;
}
