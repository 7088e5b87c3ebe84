// quorvel_recompile: reads a ROM set with the program's own loaders, finds
// the 68000 code reachable from its entry points (and from a miss list of an
// earlier run), and writes the recompiled routines and the entry table.
//
//   quorvel_recompile --rom-path DIR --out DIR [--bios-path DIR] [--bios FILE]
//                     [--misses FILE] [--files N] [--routine-limit N]
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/app_internal.h"
#include "exec/m68k/m68k.h"
#include "recompiler.h"

// Drives one translation run from start to end. The command line becomes a recompile_options
// record, the two ROM buffers are loaded and handed to image_set, and from then on the image
// functions read them as shared state. Roots from the image and an optional miss list feed the
// analysis, whose translation goes to the writer along with a fingerprint of the same buffers. The
// disassembler callbacks read that image too, so image_set has to run before anything
// disassembles.
constexpr int DEFAULT_FILE_COUNT = 16;
constexpr int MAX_FILE_COUNT = 256;
constexpr uint32_t DEFAULT_ROUTINE_LIMIT = 2000;  // instructions; bounds the host compiler's work per function
constexpr uint16_t UNMAPPED_WORD = 0xFFFF;

struct recompile_options {
    // The strings point into argv or at literals and are not owned here.
    const char* rom_dir;
    const char* bios_dir;
    const char* bios_file;
    const char* miss_file;
    const char* out_dir;
    int file_count;
    uint32_t routine_limit;
};

// --- the kit's memory callbacks: the disassembler reads the image ---

uint16_t interp_dasm_read16(uint32_t address) {
    // Only the first byte's region is tested. A word that starts on a region's last byte takes its
    // low byte from whatever image_read8 gives for the next address.
    return image_region(address) == REGION_NONE ? UNMAPPED_WORD : image_read16(address);
}

uint32_t interp_dasm_read32(uint32_t address) {
    // High word first, each half checked on its own: at $0FFFFE the upper half is ROM data and the
    // lower half, at $100000, reads as $FFFF.
    return (uint32_t)interp_dasm_read16(address) << 16 | interp_dasm_read16(address + 2);
}

// The generator never runs 68000 code.
[[noreturn]] static void not_in_the_generator() {
    fprintf(stderr, "error: the recompiler does not run 68000 code\n");
    abort();
}
// These have return types but no return statement, which is valid because the helper is
// [[noreturn]].
uint16_t interp_read_imm16(uint32_t) { not_in_the_generator(); }
uint32_t interp_read_imm32(uint32_t) { not_in_the_generator(); }
uint16_t interp_read16(uint32_t) { not_in_the_generator(); }
uint32_t interp_read32(uint32_t) { not_in_the_generator(); }
uint8_t interp_read8(uint32_t) { not_in_the_generator(); }
void interp_write16(uint32_t, uint32_t) { not_in_the_generator(); }
void interp_write32(uint32_t, uint32_t) { not_in_the_generator(); }
void interp_write8(uint32_t, uint32_t) { not_in_the_generator(); }

// --- command line ---

static void print_recompile_usage(const char* program) {
    fprintf(stderr,
            "usage: %s --rom-path DIR --out DIR [--bios-path DIR] [--bios FILE] [--misses FILE]\n"
            "          [--files N] [--routine-limit N]\n",
            program);
}

static int parse_count(const char* text, long low, long high, long* out) {
    char* end = nullptr;
    long value = strtol(text, &end, 10);
    // Rejects text without digits, trailing characters ("16x") and values out of range. On
    // overflow strtol returns the limit of long, which the callers' ranges exclude. On failure
    // *out stays untouched.
    if (end == text || *end != '\0' || value < low || value > high) return -1;
    *out = value;
    return 0;
}

static int parse_arguments(int argc, char** argv, recompile_options* o) {
    *o = recompile_options{nullptr, nullptr, "sysrom-e2.bin", nullptr, nullptr, DEFAULT_FILE_COUNT,
                           DEFAULT_ROUTINE_LIMIT};
    // Every option takes a value: the loop steps over both words.
    for (int i = 1; i < argc; i += 2) {
        const char* arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        // An option in last place has no value, so the whole command line is refused.
        if (!value) return -1;
        // A count that fails to parse falls through the chain below to the final else, and so is
        // refused like an unknown option.
        long number = 0;
        if (strcmp(arg, "--rom-path") == 0) o->rom_dir = value;
        else if (strcmp(arg, "--bios-path") == 0) o->bios_dir = value;
        else if (strcmp(arg, "--bios") == 0) o->bios_file = value;
        else if (strcmp(arg, "--misses") == 0) o->miss_file = value[0] ? value : nullptr;
        else if (strcmp(arg, "--out") == 0) o->out_dir = value;
        else if (strcmp(arg, "--files") == 0 && parse_count(value, 1, MAX_FILE_COUNT, &number) == 0)
            o->file_count = (int)number;
        else if (strcmp(arg, "--routine-limit") == 0 && parse_count(value, 1, 1000000, &number) == 0)
            o->routine_limit = (uint32_t)number;
        else return -1;
    }
    if (!o->rom_dir || !o->out_dir) return -1;
    // Done after the loop because the options may come in any order.
    if (!o->bios_dir) o->bios_dir = o->rom_dir;
    return 0;
}

// --- main ---

int main(int argc, char** argv) {
    recompile_options o;
    if (parse_arguments(argc, argv, &o) != 0) {
        print_recompile_usage(argv[0]);
        return 2;
    }
    const game_description* game = &bwbrawl3_description;
    uint8_t* program = load_program_region(o.rom_dir, game);
    uint64_t system_size = 0;
    uint8_t* system_rom = load_file_prefix(o.bios_dir, o.bios_file, SYSTEM_ROM_SIZE, &system_size);
    if (!program || !system_rom) return 1;
    // image_read8 indexes the system ROM without checking a length, so a short file must stop
    // here.
    if (system_size < SYSTEM_ROM_SIZE) {
        fprintf(stderr, "error: %s is not a 128 KB system ROM\n", o.bios_file);
        return 1;
    }
    // Swaps in place to the big-endian order code_image requires. It must come before
    // recomp_image_roots, which takes vectors from these bytes.
    load_swap16(system_rom, SYSTEM_ROM_SIZE);
    // The image keeps these pointers, not copies, so both buffers must stay allocated until the
    // output is written.
    image_set(code_image{program, game->program_size, system_rom});

    std::vector<uint32_t> roots;
    recomp_image_roots(&roots);
    if (o.miss_file && recomp_read_miss_list(o.miss_file, &roots) != 0) return 1;

    translation t;
    recomp_analyse(roots, analysis_options{o.routine_limit}, &t);
    rom_fingerprint fingerprint;
    // Taken after the swap, so it covers the system ROM in the byte order that was translated.
    rom_fingerprint_compute(program, game->program_size, system_rom, &fingerprint);
    if (emit_write_translation(t, fingerprint, o.out_dir, o.file_count) != 0) return 1;

    size_t several = 0;
    // The comparison adds 1 for a routine with two or more entries, otherwise 0.
    for (const rec_routine& r : t.routines) several += r.entries.size() > 1;
    printf("[recompiler] %zu entry points, %zu routines (%zu with several entry points), %llu instructions\n",
           t.entry_points.size(), t.routines.size(), several, (unsigned long long)t.instruction_count);
    return 0;
}
