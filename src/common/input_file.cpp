// Opening input files without blocking on FIFOs or reading devices.
#include "common/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>

input_file_status input_file_open(const char* path, uint64_t size_limit, FILE** file, uint64_t* size) {
    *file = nullptr;
    // Non-blocking, so that opening a FIFO returns at once instead of waiting
    // for a writer; what it is, is asked of the open descriptor afterwards.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? INPUT_FILE_ABSENT : INPUT_FILE_UNREADABLE;
    struct stat info;
    if (fstat(fd, &info) != 0) {
        close(fd);
        return INPUT_FILE_UNREADABLE;
    }
    if (!S_ISREG(info.st_mode)) {
        close(fd);
        return INPUT_FILE_NOT_REGULAR;
    }
    *size = (uint64_t)info.st_size;
    if (*size > size_limit) {
        close(fd);
        return INPUT_FILE_TOO_LARGE;
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    *file = fdopen(fd, "rb");
    if (!*file) {
        close(fd);
        return INPUT_FILE_UNREADABLE;
    }
    return INPUT_FILE_OPEN;
}

void input_file_report(const char* path, input_file_status status, uint64_t size, uint64_t size_limit) {
    switch (status) {
    case INPUT_FILE_OPEN: break;
    case INPUT_FILE_ABSENT:
    case INPUT_FILE_UNREADABLE: fprintf(stderr, "error: cannot open %s\n", path); break;
    case INPUT_FILE_NOT_REGULAR: fprintf(stderr, "error: %s is not a regular file\n", path); break;
    case INPUT_FILE_TOO_LARGE:
        fprintf(stderr, "error: %s is too large (%" PRIu64 " bytes; the limit is %" PRIu64 ")\n", path, size,
                size_limit);
        break;
    }
}
