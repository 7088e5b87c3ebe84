// Placeholder until the start-up and frame loop land.
#include "app/app.h"

const game_description bwbrawl3_description = {};
int64_t frame_start_cycle;
int16_t audio_frames[AUDIO_FRAMES_MAX][2];
uint32_t frame_buffer[SCREEN_HEIGHT][SCREEN_WIDTH];

int run(int, char**, const game_description*, const entry_table_entry*, uint64_t) { return 0; }
void run_machine_until(int64_t) {}
void run_watchdog_kick() {}
