// Start-up and frame loop internals shared by its own files and its tests: the
// parsed command line, the scripted input, the ROM loaders, the schedule, the
// frame loop and the early end of a run.
#pragma once

#include <csignal>
#include <cstdint>

#include "app/app.h"

// --- command line ---

constexpr int SCREENSHOT_MAX = 64;

struct screenshot_request {
    int32_t frame;     // frame number j at whose end the picture is saved
    const char* file;  // points into the argument, just after its first ':'
};

// The parsed command line. Text fields point into the argument vector.
struct options {
    const char* rom_dir;           // --rom-path, "roms"
    const char* bios_dir;          // --bios-path; rom_dir when not given
    const char* record_file;       // --record
    const char* input_file;        // --input
    const char* dump_misses_file;  // --dump-misses
    const char* bios_file;         // --bios, "sysrom-e2.bin"
    const char* wav_file;          // --wav
    int32_t headless;              // --headless
    int32_t interp;                // --interp
    int32_t verify;                // --verify
    int32_t scale;                 // --scale, 3
    int32_t mute;                  // --mute
    int32_t fullscreen;            // --fullscreen
    int32_t frames;                // --frames; negative: no limit (default -1)
    screenshot_request screenshots[SCREENSHOT_MAX];  // --screenshot, in command-line order
    int32_t screenshot_count;
};

// 0 for a good command line, -1 after the usage text for a bad one; --help and
// -h print the usage text and end the process with 0.
int parse_options(int argc, char** argv, options* opts);
void print_usage(const char* program_name);

// --- scripted input ---

struct script_item {
    int32_t first;  // first frame, inclusive
    int32_t last;   // last frame, inclusive
    uint8_t inputs[INPUT_RECORD_SIZE];  // ORed into the input record during the range
};

extern script_item* script_items;  // every accepted line, in file order
extern int script_item_count;
extern int script_item_capacity;   // entries allocated

// 0 when the whole file was read, -1 after a message.
int load_input_script(const char* path);
// ORs the items that cover frame j into record (never byte 5, P2 select).
void script_apply(long frame, uint8_t* record);

// --- ROM set loading ---

constexpr uint64_t SYSTEM_ROM_SIZE = 131072;  // the least accepted, and the bytes swapped
constexpr int PATH_MAX_LENGTH = 1023;         // longest joined "%s/%s" path

// Files read whole are at most this long: four times the largest ROM the
// machine can address, and far below what would strain the heap.
constexpr uint64_t ROM_FILE_MAX = 64ull << 20;

// The whole file "directory/name" in a heap buffer, or null after an "error: "
// line naming it ("cannot open", not a regular file, larger than ROM_FILE_MAX,
// no memory), or silently when the read falls short.
uint8_t* load_file(const char* directory, const char* name, uint64_t* size);
// The same for a file of which only the first `used` bytes matter: those are
// read (all of a shorter file) and size tells how many; any length is accepted.
uint8_t* load_file_prefix(const char* directory, const char* name, uint64_t used, uint64_t* size);
// The program region of game->program_size bytes, or null.
uint8_t* load_program_region(const char* directory, const game_description* game);
// The sprite region of game->sprite_size bytes, the pairs interleaved, or null.
uint8_t* load_sprite_region(const char* directory, const game_description* game);
// Swaps the two bytes of every whole 16-bit word in place.
void load_swap16(uint8_t* buffer, uint64_t length);

// --- machine schedule and watchdog ---

constexpr int64_t WATCHDOG_PERIOD = 8 * CYCLES_PER_FRAME - 1;  // 1,622,015 cycles
constexpr int FIRST_VISIBLE_LINE = 16;
constexpr int LAST_VISIBLE_LINE = 239;
constexpr int VBLANK_LINE = 240;
constexpr int64_t VBLANK_DELAY = 574;  // cycles into the vertical-blank line

extern int64_t watchdog_deadline;  // cycle at which the watchdog resets the machine

// The machine reset of start-up and of the watchdog: the reset bit alone
// pending, then map, video registers, palette bank, fix source, sound ROM,
// sound, processor.
void run_machine_reset();
// Runs the 264 scanlines of one frame from frame_start_cycle, rendering the
// visible lines into frame_buffer, and leaves frame_start_cycle at the next frame.
void run_emulate_frame();

// --- frame loop ---

// Runs frames until --frames is reached, the host reports a quit or the run
// is asked to stop; 0, or -1 when a screenshot could not be written or its
// frame was never reached (each named in an "error: " line).
int run_frames(const options* opts);

// --- ending the run early ---

extern volatile sig_atomic_t run_stop_pending;  // 1: end the run after the frame in progress
extern volatile sig_atomic_t run_stop_failed;   // 1: a failure asked for it; the exit status is 1

// SIGINT and SIGTERM ask for the orderly end (a second one ends the process
// at once); SIGPIPE and SIGXFSZ are ignored, since every failed write is
// handled where it happens.
void run_catch_stop_signals();
