// The command line: the only configuration there is. Every option is matched as
// a whole word, case-sensitively; values are taken as they stand, whatever they
// look like, and nothing is copied out of the argument vector.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/app_internal.h"
#include "common/saturating_decimal.h"
#include "host/host.h"

// One format string, so the whole text goes out in one write.
static const char USAGE_TEXT[] =
    "usage: %s [options]\n"
    "  --rom-path DIR        game ROM files (default: roms)\n"
    "  --bios-path DIR       system ROM files (default: the ROM path)\n"
    "  --bios FILE           system ROM (default: sysrom-e2.bin, KDX Asia/Europe)\n"
    "  --headless            no window; run as fast as possible\n"
    "  --record FILE.mp4     pipe frames to ffmpeg\n"
    "  --frames N            stop after N frames\n"
    "  --screenshot N:FILE   save frame N as PNG (repeatable)\n"
    "  --input FILE          scripted input (see docs/running.md)\n"
    "  --interp              run everything in the interpreter\n"
    "  --verify              re-run every recompiled block in the interpreter and compare\n"
    "  --dump-misses FILE    write interpreted entry points for the recompiler\n"
    "  --scale N             window scale (default 3)\n"
    "  --fullscreen          fullscreen, 4:3 letterboxed\n"
    "  --wav FILE            write the audio to a WAV file\n"
    "  --mute                no sound from the window\n";

static const int DEFAULT_SCALE = 3;
static const int SMALLEST_SCALE = 1;  // a smaller one would make a window without a picture
// SDL refuses a window wider or taller than 16384 pixels ("Window is too
// large"); the picture is wider than tall, so 16384 / 320 = 51 is the largest
// scale whose window can be made. A larger one is refused here, before any
// size is multiplied out.
static const int LARGEST_SCALE = HOST_WINDOW_SIDE_MAX / SCREEN_WIDTH;
static const int32_t NO_FRAME_LIMIT = -1;

// --- numbers ---

// Leading blanks, an optional sign, decimal digits up to the first other
// character; no digits give 0. Values beyond int32 saturate rather than wrap.
static int32_t parse_decimal_prefix(const char* text) {
    int32_t value = 0;
    saturating_decimal_read(text, &value, nullptr);
    return value;
}

// --- option words ---

// Where a value option stores its text; null for the options handled apart.
static const char** text_field_for(options* opts, const char* word) {
    if (strcmp(word, "--rom-path") == 0) return &opts->rom_dir;
    if (strcmp(word, "--bios-path") == 0) return &opts->bios_dir;
    if (strcmp(word, "--bios") == 0) return &opts->bios_file;
    if (strcmp(word, "--record") == 0) return &opts->record_file;
    if (strcmp(word, "--input") == 0) return &opts->input_file;
    if (strcmp(word, "--dump-misses") == 0) return &opts->dump_misses_file;
    if (strcmp(word, "--wav") == 0) return &opts->wav_file;
    return nullptr;
}

static int32_t* flag_field_for(options* opts, const char* word) {
    if (strcmp(word, "--headless") == 0) return &opts->headless;
    if (strcmp(word, "--interp") == 0) return &opts->interp;
    if (strcmp(word, "--verify") == 0) return &opts->verify;
    if (strcmp(word, "--fullscreen") == 0) return &opts->fullscreen;
    if (strcmp(word, "--mute") == 0) return &opts->mute;
    return nullptr;
}

static int32_t* number_field_for(options* opts, const char* word) {
    if (strcmp(word, "--frames") == 0) return &opts->frames;
    return nullptr;
}

// N:FILE; 0, or -1 when the value holds no ':' or the list is full.
static int add_screenshot(options* opts, const char* value) {
    const char* colon = strchr(value, ':');
    if (!colon || opts->screenshot_count >= SCREENSHOT_MAX) return -1;
    screenshot_request* request = &opts->screenshots[opts->screenshot_count];
    request->frame = parse_decimal_prefix(value);
    request->file = colon + 1;
    opts->screenshot_count++;
    return 0;
}

static int bad_command_line(const char* program_name) {
    print_usage(program_name);
    return -1;
}

// --scale N; 0, or -1 after saying why a scale below 1, or one too large for
// a window, is refused. The number saturates, so a huge one is simply too large.
static int set_scale(options* opts, const char* value) {
    int32_t scale = parse_decimal_prefix(value);
    if (scale < SMALLEST_SCALE) {
        fprintf(stderr, "error: --scale '%s': the window scale must be a number of at least %d\n", value,
                SMALLEST_SCALE);
        return -1;
    }
    if (scale > LARGEST_SCALE) {
        fprintf(stderr, "error: --scale '%s': the window scale must be a number of at most %d\n", value,
                LARGEST_SCALE);
        return -1;
    }
    opts->scale = scale;
    return 0;
}

// --- public ---

void print_usage(const char* program_name) {
    fprintf(stderr, USAGE_TEXT, program_name ? program_name : "quorvel");
}

int parse_options(int argc, char** argv, options* opts) {
    memset(opts, 0, sizeof *opts);
    opts->rom_dir = "roms";
    opts->bios_file = "sysrom-e2.bin";
    opts->scale = DEFAULT_SCALE;
    opts->frames = NO_FRAME_LIMIT;
    const char* program_name = argc > 0 ? argv[0] : nullptr;

    int i = 1;
    while (i < argc) {
        const char* word = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;

        if (strcmp(word, "--help") == 0 || strcmp(word, "-h") == 0) {
            print_usage(program_name);
            exit(0);
        }
        if (int32_t* flag = flag_field_for(opts, word)) {
            *flag = 1;
            i += 1;
            continue;
        }
        // A value option standing last has no value and matches nothing.
        if (!value) return bad_command_line(program_name);
        if (const char** text = text_field_for(opts, word)) {
            *text = value;
        } else if (int32_t* number = number_field_for(opts, word)) {
            *number = parse_decimal_prefix(value);
        } else if (strcmp(word, "--scale") == 0) {
            if (set_scale(opts, value) != 0) return bad_command_line(program_name);
        } else if (strcmp(word, "--screenshot") == 0) {
            if (add_screenshot(opts, value) != 0) return bad_command_line(program_name);
        } else {
            return bad_command_line(program_name);
        }
        i += 2;
    }

    // Wherever the two stand, --rom-path moves the system files too unless
    // --bios-path names their own directory.
    if (!opts->bios_dir) opts->bios_dir = opts->rom_dir;
    return 0;
}
