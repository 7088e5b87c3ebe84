// What several fuzz targets share: the input bytes as a file that the code
// under test opens by name, kept in memory so that no input touches the disk.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// A memory file, made once per process; every input replaces its contents.
// Its /proc/self/fd path opens a fresh description at offset 0, for reading
// or (truncating) for writing, as a file on disk would.
struct fuzz_memory_file {
    int fd = -1;
    char path[64] = {0};
};

inline const char* fuzz_file_with(fuzz_memory_file* file, const uint8_t* data, size_t size) {
    if (file->fd < 0) {
        file->fd = memfd_create("fuzz-input", 0);
        if (file->fd < 0) {
            perror("memfd_create");
            abort();
        }
        snprintf(file->path, sizeof file->path, "/proc/self/fd/%d", file->fd);
    }
    if (ftruncate(file->fd, 0) != 0 || pwrite(file->fd, data, size, 0) != (ssize_t)size) {
        perror("fuzz input file");
        abort();
    }
    return file->path;
}

// Reads the input from the front, a field at a time; past its end every
// field reads as 0.
struct fuzz_reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    uint8_t byte() { return at < size ? data[at++] : 0; }
    uint16_t word() { return (uint16_t)(byte() << 8 | byte()); }
    uint32_t dword() { return (uint32_t)word() << 16 | word(); }
    size_t left() const { return size - at; }
    const uint8_t* rest() const { return data + at; }
};
