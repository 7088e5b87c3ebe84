// A small rig for the sound tests: ROM images owned by the test, a fresh
// start of the subsystem with them, and the 68000's clock moved by hand.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "exec/cpu.h"
#include "sound/sound_internal.h"

struct sound_roms {
    std::vector<uint8_t> game;
    std::vector<uint8_t> system;
    std::vector<std::vector<uint8_t>> samples;
};

// A Z80 program that only stops: DI; HALT.
inline std::vector<uint8_t> halting_program(size_t size = 0x20000) {
    std::vector<uint8_t> rom(size, 0xFF);
    rom[0] = 0xF3;
    rom[1] = 0x76;
    return rom;
}

// Starts the subsystem from scratch on the given images. The ring, the trace
// counters and the ROM select are process-lifetime state, so they are put back
// to their process-start values here.
inline void start_sound(sound_roms& roms, int rom_select = 1) {
    cpu_state.cycles = 0;
    memset(&sample_ring, 0, sizeof sample_ring);
    command_trace_count = 0;
    irq_entry_count = 0;
    nmi_entry_count = 0;
    last_traced_frame = -1;
    ym_write_count = 0;
    ym_key_count = 0;
    sound_rom_select = rom_select;
    const uint8_t* pointers[8] = {};
    uint64_t sizes[8] = {};
    int count = (int)roms.samples.size();
    for (int i = 0; i < count && i < 8; i++) {
        pointers[i] = roms.samples[i].data();
        sizes[i] = roms.samples[i].size();
    }
    sound_init(roms.game.empty() ? nullptr : roms.game.data(), roms.game.size(),
               roms.system.empty() ? nullptr : roms.system.data(), roms.system.size(), pointers,
               sizes, count);
}

// Runs the Z80 until the 68000 clock reaches `t_states` T-states.
inline void run_sound_to(int64_t t_states) {
    cpu_state.cycles = t_states * CYCLES_PER_T_STATE;
    sound_run_z80();
}

// Sets or clears VK_AUDIO_TRACE for the next start_sound.
inline void set_audio_trace(const char* value) {
    if (value) setenv("VK_AUDIO_TRACE", value, 1);
    else unsetenv("VK_AUDIO_TRACE");
}

// The Z80's writes to the chip as a program would make them: address then data.
inline void chip_write(int bank, uint8_t reg, uint8_t value) {
    snd_port_out(&sound_cpu, (uint8_t)(4 + 2 * bank), reg);
    snd_port_out(&sound_cpu, (uint8_t)(5 + 2 * bank), value);
}
