// What the start-up and frame loop shares with the rest of the system: the game
// description, the frame schedule and the buffers handed between subsystems.
#pragma once

#include <cstddef>
#include <cstdint>

#include "recompiled/entry_table.h"

constexpr int SCREEN_WIDTH = 320;
constexpr int SCREEN_HEIGHT = 224;
constexpr int64_t CYCLES_PER_LINE = 768;
constexpr int LINES_PER_FRAME = 264;
constexpr int64_t CYCLES_PER_FRAME = CYCLES_PER_LINE * LINES_PER_FRAME;  // 202,752
constexpr int AUDIO_FRAMES_MAX = 4096;  // stereo frames taken from the sound ring per frame
constexpr int INPUT_RECORD_SIZE = 10;

struct prom_layout_entry {
    const char* file;
    uint32_t file_offset;    // first byte taken from the file
    uint32_t region_offset;  // where it goes in the program region
    uint32_t length;         // bytes copied
    uint32_t word_swap;      // 1: swap the two bytes of every 16-bit word
};

struct sprite_pair {
    const char* even_file;
    const char* odd_file;
};

struct game_description {
    const char* set_name;
    const char* title;
    uint32_t program_size;
    prom_layout_entry program_layout[8];
    uint32_t sprite_size;
    sprite_pair sprite_pairs[8];
    const char* fix_file;
    const char* sound_file;
    const char* sample_files[8];
    uint32_t fix_bank_type;
    uint32_t bank_register;
};

extern const game_description bwbrawl3_description;

extern int64_t frame_start_cycle;            // cycle at which the current frame began
extern int16_t audio_frames[AUDIO_FRAMES_MAX][2];  // one frame's sound, left sample first
extern uint32_t frame_buffer[SCREEN_HEIGHT][SCREEN_WIDTH];  // 0xFFRRGGBB

int run(int argc, char** argv, const game_description* game, const entry_table_entry* entries,
        uint64_t entry_count);
void run_machine_until(int64_t target);
void run_watchdog_kick();
// Ends the run after the frame in progress, through the same end as a quit
// from the window (output files finished, summary printed); failed = 1 also
// makes the exit status 1, for a failure that the run cannot go on with.
void run_request_stop(int failed);
