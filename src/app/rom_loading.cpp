// ROM set loading: files into heap buffers, the program region assembled
// from its layout, the sprite region interleaved from its file pairs. Each
// loader names a file it cannot open or refuses (not a regular file, too
// large); the caller decides what a gap means. Only what is used is read.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "app/app_internal.h"
#include "common/input_file.h"

static const int LAYOUT_ENTRIES_MAX = 8;
static const int SPRITE_PAIRS_MAX = 8;

// --- files ---

// The joined "%s/%s" path opened as a regular file of at most size_limit
// bytes; null after the line that names it. path receives the joined path.
static FILE* open_rom_file(const char* directory, const char* name, uint64_t size_limit, uint64_t* size,
                           char (&path)[PATH_MAX_LENGTH + 1]) {
    int joined = snprintf(path, sizeof path, "%s/%s", directory, name);
    // A path cut to the buffer would name another file: it counts as one that
    // cannot be opened, and the message shows where it was cut.
    if (joined < 0 || joined > PATH_MAX_LENGTH) {
        fprintf(stderr, "error: cannot open %s\n", path);
        return nullptr;
    }
    FILE* file = nullptr;
    uint64_t found = 0;
    input_file_status status = input_file_open(path, size_limit, &file, &found);
    if (status != INPUT_FILE_OPEN) {
        input_file_report(path, status, found, size_limit);
        return nullptr;
    }
    *size = found;
    return file;
}

// length bytes from offset into destination; 0, or -1 when the read falls short.
static int read_rom_range(FILE* file, uint64_t offset, uint64_t length, uint8_t* destination) {
    if (fseeko(file, (off_t)offset, SEEK_SET) != 0) return -1;
    return fread(destination, 1, (size_t)length, file) == (size_t)length ? 0 : -1;
}

// length bytes from offset into a new buffer; null when the read falls short
// (silently: the caller's summary covers it) or the heap is exhausted (named).
// An empty range still gives a buffer, so that an empty file counts as loaded.
static uint8_t* read_rom_bytes(FILE* file, const char* path, uint64_t offset, uint64_t length) {
    uint8_t* buffer = (uint8_t*)malloc(length > 0 ? (size_t)length : 1);
    if (!buffer) {
        fprintf(stderr, "error: not enough memory for the %" PRIu64 " bytes of %s\n", length, path);
        return nullptr;
    }
    if (read_rom_range(file, offset, length, buffer) != 0) {
        free(buffer);
        return nullptr;
    }
    return buffer;
}

// The first `limit` bytes of the file at most (its whole length when
// shorter); size receives how many that is.
static uint8_t* load_file_start(const char* directory, const char* name, uint64_t limit, uint64_t size_limit,
                                uint64_t* size) {
    char path[PATH_MAX_LENGTH + 1];
    uint64_t file_size = 0;
    FILE* file = open_rom_file(directory, name, size_limit, &file_size, path);
    if (!file) return nullptr;
    uint64_t length = file_size < limit ? file_size : limit;
    uint8_t* buffer = read_rom_bytes(file, path, 0, length);
    fclose(file);
    if (buffer) *size = length;
    return buffer;
}

// --- public ---

uint8_t* load_file(const char* directory, const char* name, uint64_t* size) {
    return load_file_start(directory, name, ROM_FILE_MAX, ROM_FILE_MAX, size);
}

uint8_t* load_file_prefix(const char* directory, const char* name, uint64_t used, uint64_t* size) {
    return load_file_start(directory, name, used, INPUT_FILE_NO_LIMIT, size);
}

void load_swap16(uint8_t* buffer, uint64_t length) {
    for (uint64_t i = 0; i + 1 < length; i += 2) {
        uint8_t high = buffer[i];
        buffer[i] = buffer[i + 1];
        buffer[i + 1] = high;
    }
}

// One layout entry into the region; 0, or -1 after the line that names the
// file (silently when its read falls short).
static int load_layout_entry(const char* directory, const game_description* game, const prom_layout_entry* entry,
                             uint8_t* region) {
    // Only the bytes the layout takes are read, however long the file.
    char path[PATH_MAX_LENGTH + 1];
    uint64_t file_size = 0;
    FILE* file = open_rom_file(directory, entry->file, INPUT_FILE_NO_LIMIT, &file_size, path);
    if (!file) return -1;
    if ((uint64_t)entry->file_offset + entry->length > file_size ||
        (uint64_t)entry->region_offset + entry->length > game->program_size) {
        fprintf(stderr, "error: %s is smaller than the layout expects\n", entry->file);
        fclose(file);
        return -1;
    }
    uint8_t* destination = region + entry->region_offset;
    int read = read_rom_range(file, entry->file_offset, entry->length, destination);
    fclose(file);
    if (read != 0) return -1;
    if (entry->word_swap) load_swap16(destination, entry->length);
    return 0;
}

uint8_t* load_program_region(const char* directory, const game_description* game) {
    uint8_t* region = (uint8_t*)calloc(game->program_size ? game->program_size : 1, 1);
    if (!region) return nullptr;
    // Every entry is tried, so that one run names every file that is missing
    // or too short.
    int failed = 0;
    for (int e = 0; e < LAYOUT_ENTRIES_MAX && game->program_layout[e].file; e++) {
        if (load_layout_entry(directory, game, &game->program_layout[e], region) != 0) failed = 1;
    }
    if (failed) {
        free(region);
        return nullptr;
    }
    return region;
}

// Both files of a pair, or nulls: their lengths are checked before anything
// is read, so that a pair too large for the region costs no memory.
static int load_sprite_pair(const char* directory, const sprite_pair* pair, uint64_t room, uint8_t** even,
                            uint8_t** odd, uint64_t* length) {
    char even_path[PATH_MAX_LENGTH + 1], odd_path[PATH_MAX_LENGTH + 1];
    uint64_t even_size = 0, odd_size = 0;
    // Both are opened whatever the first gave, so that both are named.
    FILE* even_file = open_rom_file(directory, pair->even_file, INPUT_FILE_NO_LIMIT, &even_size, even_path);
    FILE* odd_file =
        pair->odd_file ? open_rom_file(directory, pair->odd_file, INPUT_FILE_NO_LIMIT, &odd_size, odd_path) : nullptr;
    *even = *odd = nullptr;
    if (even_file && odd_file && even_size == odd_size && even_size <= room / 2) {
        *even = read_rom_bytes(even_file, even_path, 0, even_size);
        if (*even) *odd = read_rom_bytes(odd_file, odd_path, 0, odd_size);
    }
    if (even_file) fclose(even_file);
    if (odd_file) fclose(odd_file);
    if (!*odd) {
        free(*even);
        *even = nullptr;
        return -1;
    }
    *length = even_size;
    return 0;
}

uint8_t* load_sprite_region(const char* directory, const game_description* game) {
    uint8_t* region = (uint8_t*)calloc(game->sprite_size ? game->sprite_size : 1, 1);
    if (!region) return nullptr;
    uint64_t fill = 0;
    // Every pair is tried, so that one run names every file that is missing.
    int failed = 0;
    for (int p = 0; p < SPRITE_PAIRS_MAX && game->sprite_pairs[p].even_file; p++) {
        uint8_t *even, *odd;
        uint64_t length = 0;
        if (load_sprite_pair(directory, &game->sprite_pairs[p], game->sprite_size - fill, &even, &odd, &length) != 0) {
            failed = 1;
            continue;
        }
        // Even file on even bytes, odd file on odd bytes: the tile decoder
        // reads the pair as one interleaved stream.
        uint8_t* destination = region + fill;
        for (uint64_t i = 0; i < length; i++) {
            destination[2 * i] = even[i];
            destination[2 * i + 1] = odd[i];
        }
        free(even);
        free(odd);
        fill += 2 * length;
    }
    if (failed) {
        free(region);
        return nullptr;
    }
    return region;
}
