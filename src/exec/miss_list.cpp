// The miss list: addresses at which the dispatcher had to interpret although
// they lie in recompiled regions, recorded once each and merged into a text
// file that the recompiler reads on its next run.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/input_file.h"
#include "common/saturating_decimal.h"
#include "exec/exec.h"
#include "exec/exec_internal.h"

constexpr size_t SEEN_BITMAP_BYTES = ALL_SLOTS / 8;  // 139,264
constexpr size_t MERGE_EXTRA = 4096;  // room for the file's lines before the buffer first grows
constexpr int MERGE_LINE_BYTES = 64;  // a longer line is read, and parsed, in pieces
// Every slot listed once is 1,114,112 lines of seven bytes, under 8 MB: a
// larger file is no miss list of ours.
constexpr uint64_t MISS_FILE_MAX = 16ull << 20;
// mkstemp's pattern for the new list beside the old one: short and fixed, so
// that it fits wherever the list's own name does.
constexpr char TEMPORARY_NAME[] = ".quorvel-misses.XXXXXX";
constexpr int LINK_DEPTH_MAX = 40;  // links followed to the list, as the kernel's own limit (ELOOP)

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

// One line (or piece of a line) as an unsigned hexadecimal number: leading
// white space, an optional 0x, digits up to the first other character, the
// value saturating at $FFFFFFFF. Returns 0 when no digit was parsed.
static int parse_hex_line(const char* text, uint32_t* value) {
    const char* p = text;
    while (text_is_blank(*p)) p++;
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

// The old list's values appended to the buffer: 1 when read (a file that
// does not exist counts as empty), 0 when the heap ran out, -1 after the line
// that refuses a file that is there but cannot be read whole (permissions, a
// read error: the merge would drop its entries), is no regular file, or is
// far too large to be a list (a device would read forever).
static int read_old_list(const char* path, uint32_t** values, size_t* count, size_t* capacity) {
    FILE* in = nullptr;
    uint64_t size = 0;
    input_file_status status = input_file_open(path, MISS_FILE_MAX, &in, &size);
    if (status == INPUT_FILE_ABSENT) return 1;
    if (status != INPUT_FILE_OPEN) {
        input_file_report(path, status, size, MISS_FILE_MAX);
        return -1;
    }
    int ok = 1;
    char line[MERGE_LINE_BYTES];
    uint32_t value;
    while (ok && fgets(line, sizeof line, in)) {
        if (parse_hex_line(line, &value)) ok = append_value(values, count, capacity, value);
    }
    int read_failed = ferror(in);
    fclose(in);
    if (read_failed) {
        fprintf(stderr, "error: cannot read %s\n", path);
        return -1;
    }
    return ok;
}

// The sorted values, each once, as "%06X\n" lines into an open file.
static int write_list(FILE* out, const uint32_t* values, size_t count, size_t* written) {
    *written = 0;
    for (size_t i = 0; i < count; i++) {
        if (i > 0 && values[i] == values[i - 1]) continue;
        if (fprintf(out, "%06X\n", values[i]) < 0) return -1;
        (*written)++;
    }
    return fflush(out) == 0 && !ferror(out) && fsync(fileno(out)) == 0 ? 0 : -1;
}

// The permissions the list keeps: the old file's, or those a new file gets.
static mode_t list_file_mode(const char* target) {
    struct stat info;
    if (stat(target, &info) == 0) return info.st_mode & 07777;
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// The length of the folder part of a path, up to and with its last '/'; 0
// when it has none.
static size_t folder_length(const char* path) {
    const char* slash = strrchr(path, '/');
    return slash ? (size_t)(slash - path) + 1 : 0;
}

// The path of the file that path names once symbolic links are followed,
// also when the last link points at nothing yet (realpath refuses that). A
// relative link target counts from the link's directory. Null on a loop of
// links, a link too long to read or no memory; the caller frees the result.
static char* follow_links(const char* path) {
    char* current = strdup(path);
    for (int depth = 0; current; depth++) {
        char target[PATH_MAX];
        ssize_t length = readlink(current, target, sizeof target);
        // Not a link, or nothing there: this is the file. Any other trouble
        // shows when the list is written.
        if (length < 0) return current;
        if (depth == LINK_DEPTH_MAX || (size_t)length >= sizeof target) break;
        target[length] = '\0';
        size_t directory_length = target[0] != '/' ? folder_length(current) : 0;
        char* next = (char*)malloc(directory_length + (size_t)length + 1);
        if (next) {
            memcpy(next, current, directory_length);
            memcpy(next + directory_length, target, (size_t)length + 1);
        }
        free(current);
        current = next;
    }
    free(current);
    return nullptr;
}

// The old list's values and this run's in one sorted buffer (*values, which
// the caller frees): 1, 0 when the heap ran out, or -1 when read_old_list
// refused the old list.
static int merge_with_old_list(const char* path, uint32_t** values, size_t* count) {
    size_t capacity = miss_count + MERGE_EXTRA;
    *count = 0;
    *values = (uint32_t*)malloc(capacity * sizeof(uint32_t));
    if (!*values) return 0;
    int ok = read_old_list(path, values, count, &capacity);
    for (size_t i = 0; ok > 0 && i < miss_count; i++) ok = append_value(values, count, &capacity, miss_list[i]);
    if (ok > 0) qsort(*values, *count, sizeof(uint32_t), exec_compare_u32);
    return ok;
}

// Runs that end at the same time take turns: each holds a lock on the list's
// folder from reading the old list to renaming the new one over it, so that
// no run replaces the list by a merge that lacks another run's entries. The
// folder is locked, not the list, since the rename replaces the list's file.
// The descriptor that holds the lock (closing it unlocks), or -1 when the
// folder cannot be opened or locked: the merge then goes on alone, and the
// write shows whether the list can be made at all.
static int lock_list_folder(const char* target) {
    size_t length = folder_length(target);
    char* folder = length ? strndup(target, length) : strdup(".");
    if (!folder) return -1;
    int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    free(folder);
    if (fd < 0) return -1;
    while (flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            close(fd);
            return -1;
        }
    }
    return fd;
}

// Writes the list beside the old one under a temporary name and renames it
// over the old one once it is complete, so that a full disk or a file-size
// limit leaves the old list as it was. target is the list's file with the
// symbolic links to it followed, so that a link keeps pointing at the list.
static int replace_list_file(const char* target, const uint32_t* values, size_t count, size_t* written) {
    size_t directory_length = folder_length(target);
    char* temporary = (char*)malloc(directory_length + sizeof TEMPORARY_NAME);
    if (!temporary) return -1;
    memcpy(temporary, target, directory_length);
    memcpy(temporary + directory_length, TEMPORARY_NAME, sizeof TEMPORARY_NAME);
    mode_t mode = list_file_mode(target);
    int fd = mkstemp(temporary);
    if (fd < 0) {
        free(temporary);
        return -1;
    }
    FILE* out = fchmod(fd, mode) == 0 ? fdopen(fd, "w") : nullptr;
    int result = -1;
    if (!out) {
        close(fd);
    } else {
        result = write_list(out, values, count, written);
        if (fclose(out) != 0) result = -1;
    }
    if (result == 0 && rename(temporary, target) != 0) result = -1;
    if (result != 0) unlink(temporary);
    free(temporary);
    return result;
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
    char* target = follow_links(path);  // null: the list cannot be written
    int folder_lock = target ? lock_list_folder(target) : -1;
    uint32_t* values = nullptr;
    size_t count = 0;
    int merged = merge_with_old_list(path, &values, &count);
    size_t written = 0;
    // Out of memory while merging: the old file stays as it is rather than
    // being replaced by a partial list.
    int result = merged > 0 && target ? replace_list_file(target, values, count, &written) : -1;
    if (folder_lock >= 0) close(folder_lock);
    free(target);
    free(values);
    if (merged < 0) return -1;  // the old list was refused, and why printed
    if (result != 0) {
        fprintf(stderr, "error: cannot write %s\n", path);
        return -1;
    }
    fprintf(stderr, "[exec] %zu new entry points; %s now lists %zu\n", miss_count, path, written);
    return 0;
}
