// ROM set loading: whole files into heap buffers, the program region assembled
// from its layout, the sprite region interleaved from its file pairs. Each
// loader names a file it cannot open; the caller decides what a gap means.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/app_internal.h"

static const int LAYOUT_ENTRIES_MAX = 8;
static const int SPRITE_PAIRS_MAX = 8;

// --- files ---

// Reads the whole open file; null when the length cannot be had or the read
// falls short. An empty file still gives a buffer, so that it counts as loaded.
static uint8_t* read_whole_file(FILE* file, uint64_t* size) {
    if (fseek(file, 0, SEEK_END) != 0) return nullptr;
    long length = ftell(file);
    if (length < 0 || fseek(file, 0, SEEK_SET) != 0) return nullptr;
    uint8_t* buffer = (uint8_t*)malloc(length > 0 ? (size_t)length : 1);
    if (!buffer) return nullptr;
    if (fread(buffer, 1, (size_t)length, file) != (size_t)length) {
        free(buffer);
        return nullptr;
    }
    *size = (uint64_t)length;
    return buffer;
}

// --- public ---

uint8_t* load_file(const char* directory, const char* name, uint64_t* size) {
    char path[PATH_MAX_LENGTH + 1];
    int joined = snprintf(path, sizeof path, "%s/%s", directory, name);
    // A path cut to the buffer would name another file: it counts as one that
    // cannot be opened, and the message shows where it was cut.
    FILE* file = joined >= 0 && joined <= PATH_MAX_LENGTH ? fopen(path, "rb") : nullptr;
    if (!file) {
        fprintf(stderr, "error: cannot open %s\n", path);
        return nullptr;
    }
    uint8_t* buffer = read_whole_file(file, size);
    fclose(file);
    return buffer;
}

void load_swap16(uint8_t* buffer, uint64_t length) {
    for (uint64_t i = 0; i + 1 < length; i += 2) {
        uint8_t high = buffer[i];
        buffer[i] = buffer[i + 1];
        buffer[i + 1] = high;
    }
}

uint8_t* load_program_region(const char* directory, const game_description* game) {
    uint8_t* region = (uint8_t*)calloc(game->program_size ? game->program_size : 1, 1);
    if (!region) return nullptr;
    for (int e = 0; e < LAYOUT_ENTRIES_MAX; e++) {
        const prom_layout_entry* entry = &game->program_layout[e];
        if (!entry->file) break;
        uint64_t file_size = 0;
        uint8_t* data = load_file(directory, entry->file, &file_size);
        if (!data) {
            free(region);
            return nullptr;
        }
        if ((uint64_t)entry->file_offset + entry->length > file_size ||
            (uint64_t)entry->region_offset + entry->length > game->program_size) {
            fprintf(stderr, "error: %s is smaller than the layout expects\n", entry->file);
            free(data);
            free(region);
            return nullptr;
        }
        uint8_t* destination = region + entry->region_offset;
        memcpy(destination, data + entry->file_offset, entry->length);
        if (entry->word_swap) load_swap16(destination, entry->length);
        free(data);
    }
    return region;
}

uint8_t* load_sprite_region(const char* directory, const game_description* game) {
    uint8_t* region = (uint8_t*)calloc(game->sprite_size ? game->sprite_size : 1, 1);
    if (!region) return nullptr;
    uint64_t fill = 0;
    for (int p = 0; p < SPRITE_PAIRS_MAX; p++) {
        const sprite_pair* pair = &game->sprite_pairs[p];
        if (!pair->even_file) break;
        uint64_t even_size = 0, odd_size = 0;
        // Both are loaded whatever the first gave, so that both are named.
        uint8_t* even = load_file(directory, pair->even_file, &even_size);
        uint8_t* odd = pair->odd_file ? load_file(directory, pair->odd_file, &odd_size) : nullptr;
        if (!even || !odd || even_size != odd_size || fill + 2 * even_size > game->sprite_size) {
            free(even);
            free(odd);
            free(region);
            return nullptr;
        }
        // Even file on even bytes, odd file on odd bytes: the tile decoder
        // reads the pair as one interleaved stream.
        uint8_t* destination = region + fill;
        for (uint64_t i = 0; i < even_size; i++) {
            destination[2 * i] = even[i];
            destination[2 * i + 1] = odd[i];
        }
        free(even);
        free(odd);
        fill += 2 * even_size;
    }
    return region;
}
