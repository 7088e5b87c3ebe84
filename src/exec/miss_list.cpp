// The miss list: addresses at which the dispatcher had to interpret although
// they lie in recompiled regions, recorded once each and merged into a text
// file that the recompiler reads on its next run.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "exec/exec.h"
#include "exec/exec_internal.h"

constexpr size_t SEEN_BITMAP_BYTES = ALL_SLOTS / 8;  // 139,264
constexpr size_t MERGE_EXTRA = 4096;  // room for the file's lines before the buffer first grows
constexpr int MERGE_LINE_BYTES = 64;  // a longer line is read, and parsed, in pieces

uint32_t miss_list[MISS_LIST_CAPACITY];  // addresses (bit 0 cleared) in the order found
size_t miss_count;                       // entries of miss_list in use
uint8_t* seen_bitmap;                    // one bit per native slot: recorded already

// --- merge file ---

static int hex_digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

static bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// One line (or piece of a line) as an unsigned hexadecimal number: leading
// white space, an optional 0x, digits up to the first other character, the
// value saturating at $FFFFFFFF. Returns 0 when no digit was parsed.
static int parse_hex_line(const char* text, uint32_t* value) {
    const char* p = text;
    while (is_blank(*p)) p++;
    int digits = 0;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        if (hex_digit_value(p[2]) < 0) {
            *value = 0;  // "0x" with nothing after it: the 0 is the number
            return 1;
        }
        p += 2;
    }
    uint64_t v = 0;
    for (; hex_digit_value(*p) >= 0; p++) {
        v = v * 16 + (uint64_t)hex_digit_value(*p);
        if (v > 0xFFFFFFFFu) v = 0xFFFFFFFFu;
        digits++;
    }
    if (digits == 0) return 0;
    *value = (uint32_t)v;
    return 1;
}

// Appends one value, doubling the buffer when it is full; 0 on failure.
static int append_value(uint32_t** buffer, size_t* count, size_t* capacity, uint32_t value) {
    if (*count == *capacity) {
        size_t grown = *capacity * 2;
        uint32_t* bigger = (uint32_t*)realloc(*buffer, grown * sizeof(uint32_t));
        if (!bigger) return 0;
        *buffer = bigger;
        *capacity = grown;
    }
    (*buffer)[(*count)++] = value;
    return 1;
}

// --- public ---

void exec_clear_miss_list() {
    if (seen_bitmap) {
        memset(seen_bitmap, 0, SEEN_BITMAP_BYTES);
    } else {
        seen_bitmap = (uint8_t*)calloc(SEEN_BITMAP_BYTES, 1);
        if (!seen_bitmap) {
            fprintf(stderr, "error: out of memory for the miss list\n");
            exit(1);
        }
    }
    miss_count = 0;
}

void exec_record_miss(uint32_t address) {
    int32_t slot = exec_slot_number(address);
    if (slot < 0 || !seen_bitmap) return;  // work RAM, I/O and backup RAM are never recompiled
    uint32_t n = (uint32_t)slot;
    uint8_t bit = (uint8_t)(1u << (n & 7));
    if (seen_bitmap[n >> 3] & bit) return;
    // Set even when the list is full: the address is then dropped for good.
    seen_bitmap[n >> 3] |= bit;
    if (miss_count < MISS_LIST_CAPACITY) miss_list[miss_count++] = address & 0xFFFFFE;
}

int exec_compare_u32(const void* first, const void* second) {
    uint32_t a = *(const uint32_t*)first;
    uint32_t b = *(const uint32_t*)second;
    if (a < b) return -1;
    if (a > b) return 1;
    return 0;
}

int exec_dump_misses(const char* path) {
    size_t capacity = miss_count + MERGE_EXTRA;
    size_t count = 0;
    uint32_t* values = (uint32_t*)malloc(capacity * sizeof(uint32_t));
    if (!values) {
        fprintf(stderr, "error: cannot write %s\n", path);
        return -1;
    }
    int ok = 1;
    FILE* in = fopen(path, "r");  // a file that does not exist yet counts as empty
    if (in) {
        char line[MERGE_LINE_BYTES];
        uint32_t value;
        while (ok && fgets(line, sizeof line, in)) {
            if (parse_hex_line(line, &value)) ok = append_value(&values, &count, &capacity, value);
        }
        fclose(in);
    }
    for (size_t i = 0; ok && i < miss_count; i++) ok = append_value(&values, &count, &capacity, miss_list[i]);
    // Out of memory while merging: leave the old file as it is rather than
    // truncate it to a partial list.
    FILE* out = ok ? fopen(path, "w") : nullptr;
    if (!out) {
        free(values);
        fprintf(stderr, "error: cannot write %s\n", path);
        return -1;
    }
    qsort(values, count, sizeof(uint32_t), exec_compare_u32);
    size_t written = 0;
    for (size_t i = 0; i < count; i++) {
        if (i > 0 && values[i] == values[i - 1]) continue;
        fprintf(out, "%06X\n", values[i]);
        written++;
    }
    int failed = ferror(out);
    if (fclose(out) != 0) failed = 1;
    free(values);
    if (failed) {
        fprintf(stderr, "error: cannot write %s\n", path);
        return -1;
    }
    fprintf(stderr, "[exec] %zu new entry points; %s now lists %zu\n", miss_count, path, written);
    return 0;
}
