// The program's spine: set the machine up in a fixed order, run it frame by
// frame, and shut it down in a fixed order. The result is the exit code.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/app_internal.h"
#include "bus/bus.h"
#include "exec/cpu.h"
#include "exec/exec.h"
#include "host/host.h"
#include "sound/sound.h"
#include "video/video.h"

static const int EXIT_OK = 0;
static const int EXIT_SETUP_FAILED = 1;
static const int EXIT_RUN_FAILED = 1;  // an output failed, or a failure ended the run
static const int EXIT_BAD_COMMAND_LINE = 2;
static const int SAMPLE_ROMS_MAX = 8;
static const int SYSTEM_TYPE = 1;  // the system-type bit read at $380000

// The ROM set as loaded; every image lives until the process ends, except the
// sprite region, which the video replaces by its decoded tiles.
struct rom_images {
    uint8_t* program;
    uint8_t* system_rom;
    uint64_t system_rom_size;
    uint8_t* system_fix;
    uint64_t system_fix_size;
    uint8_t* system_sound;
    uint64_t system_sound_size;
    uint8_t* zoom_table;
    uint64_t zoom_table_size;
    uint8_t* sprites;
    uint8_t* game_fix;
    uint64_t game_fix_size;
    uint8_t* game_sound;
    uint64_t game_sound_size;
    const uint8_t* samples[SAMPLE_ROMS_MAX];
    uint64_t sample_sizes[SAMPLE_ROMS_MAX];
    int sample_count;
};

// --- start-up ---

// A standard stream that the caller closed (`2>&-`) leaves its descriptor to
// the next file opened: a WAV file or a miss list would take it and receive
// our messages among its data. Each closed one is opened on /dev/null before
// any file is; 0, or -1 when /dev/null cannot be opened.
static int open_closed_standard_streams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; fd++) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        // The lower descriptors are open: this one is the lowest free.
        int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened != fd) {
            if (opened >= 0) close(opened);
            return -1;
        }
    }
    return 0;
}

// All eight loads are made whatever the earlier ones gave, so that every
// missing file is named; 0 when all are there.
static int load_rom_set(const options* opts, const game_description* game, rom_images* images) {
    images->program = load_program_region(opts->rom_dir, game);
    images->system_rom = load_file_prefix(opts->bios_dir, opts->bios_file, SYSTEM_ROM_SIZE, &images->system_rom_size);
    images->system_fix = load_file(opts->bios_dir, "sysglyph.bin", &images->system_fix_size);
    images->system_sound = load_file(opts->bios_dir, "syssnd.bin", &images->system_sound_size);
    images->zoom_table = load_file(opts->bios_dir, "syszoom.bin", &images->zoom_table_size);
    images->sprites = load_sprite_region(opts->rom_dir, game);
    images->game_fix = load_file(opts->rom_dir, game->fix_file, &images->game_fix_size);
    images->game_sound = load_file(opts->rom_dir, game->sound_file, &images->game_sound_size);

    if (!images->program || !images->system_rom || !images->system_fix || !images->system_sound ||
        !images->zoom_table || !images->sprites || !images->game_fix || !images->game_sound) {
        fprintf(stderr, "error: missing ROM files; see docs/running.md for the expected set\n");
        return -1;
    }
    if (images->system_rom_size < SYSTEM_ROM_SIZE) {
        fprintf(stderr, "error: %s is not a 128 KB system ROM\n", opts->bios_file);
        return -1;
    }
    // Only the first 128 KB is mapped, whatever the file's length.
    load_swap16(images->system_rom, SYSTEM_ROM_SIZE);

    for (int i = 0; i < SAMPLE_ROMS_MAX && game->sample_files[i]; i++) {
        uint64_t size = 0;
        uint8_t* sample = load_file(opts->rom_dir, game->sample_files[i], &size);
        if (!sample) return -1;
        images->samples[i] = sample;
        images->sample_sizes[i] = size;
        images->sample_count = i + 1;
    }
    return 0;
}

// --- end of the run ---

// The closing picture, then the output files before the end-of-run lines, so
// that a reader of standard error that has gone loses only text. The result
// is the exit status: 1 when any output asked for failed.
static int end_run(const options* opts, int outputs_failed) {
    // The last picture once more, so that a recording receives it.
    uint8_t closing_record[INPUT_RECORD_SIZE] = {};
    host_frame(&frame_buffer[0][0], closing_record);
    if (host_shutdown() != 0) outputs_failed = 1;
    if (opts->dump_misses_file) exec_dump_misses(opts->dump_misses_file);
    exec_print_summary();
    video_free();
    return outputs_failed || run_stop_failed ? EXIT_RUN_FAILED : EXIT_OK;
}

// --- public ---

int run(int argc, char** argv, const game_description* game, const entry_table_entry* entries,
        uint64_t entry_count) {
    if (open_closed_standard_streams() != 0) {
        fprintf(stderr, "error: cannot open /dev/null in place of a closed standard stream\n");
        return EXIT_SETUP_FAILED;
    }
    crash_report_install();
    run_catch_stop_signals();

    options opts;
    if (parse_options(argc, argv, &opts) != 0) return EXIT_BAD_COMMAND_LINE;
    if (opts.input_file && load_input_script(opts.input_file) != 0) return EXIT_SETUP_FAILED;

    rom_images images = {};
    if (load_rom_set(&opts, game, &images) != 0) return EXIT_SETUP_FAILED;

    map_config config = {};
    config.program = images.program;
    config.program_size = game->program_size;
    config.system_rom = images.system_rom;
    config.has_backup_ram = 1;
    config.bank_register = game->bank_register;
    if (map_init(&config) != 0) return EXIT_SETUP_FAILED;
    io_init(SYSTEM_TYPE);

    if (video_init(images.sprites, game->sprite_size, images.game_fix, images.game_fix_size,
                   images.system_fix, images.system_fix_size, images.zoom_table,
                   images.zoom_table_size, game->fix_bank_type) != 0) {
        return EXIT_SETUP_FAILED;
    }
    free(images.sprites);  // decoded into tiles now
    images.sprites = nullptr;

    if (sound_init(images.game_sound, images.game_sound_size, images.system_sound,
                   images.system_sound_size, images.samples, images.sample_sizes,
                   images.sample_count) != 0) {
        return EXIT_SETUP_FAILED;
    }

    int interpreter_only = opts.interp || entry_count == 0;
    // Routines translated from other ROM contents would compute wrong results.
    if (!interpreter_only && !recompiled_routines_fit(images.program, game->program_size, images.system_rom)) {
        fprintf(stderr, "warning: the recompiled routines were made for another ROM set; running interpreter only\n");
        interpreter_only = 1;
    }
    exec_init(entries, entry_count, interpreter_only);
    exec_set_verify(opts.verify);

    // The host starts the recording with the first frame, after every step
    // here that can fail: a failed start-up leaves existing output files alone.
    if (host_init(game->title, opts.scale, opts.fullscreen, opts.headless, opts.record_file) != 0) {
        return EXIT_SETUP_FAILED;
    }
    if (opts.mute) host_set_mute();
    if (opts.wav_file && wav_open(opts.wav_file) != 0) return EXIT_SETUP_FAILED;

    fprintf(stderr, "[quorvel] %s: %zu recompiled entry points%s\n", game->set_name,
            (size_t)entry_count, interpreter_only ? ", interpreter only" : "");

    cpu_state.cycles = 0;
    frame_start_cycle = 0;
    run_machine_reset();
    watchdog_deadline = cpu_state.cycles + WATCHDOG_PERIOD;

    int screenshots_failed = run_frames(&opts) != 0;
    return end_run(&opts, screenshots_failed);
}
