// Opening the files the program reads (ROM files, the input script, the miss
// list) so that what is not a plain file cannot stall or swamp it: a FIFO
// would block the open until a writer came, a device such as /dev/zero reads
// forever, and a file far larger than anything the machine uses would be
// read into memory whole. Only a regular file within a size limit is opened.
#pragma once

#include <cstdint>
#include <cstdio>

enum input_file_status {
    INPUT_FILE_OPEN = 0,     // a regular file, open for reading
    INPUT_FILE_ABSENT,       // no file of that name
    INPUT_FILE_UNREADABLE,   // there, but it cannot be opened (permissions, ...)
    INPUT_FILE_NOT_REGULAR,  // a directory, FIFO, device or socket
    INPUT_FILE_TOO_LARGE,    // a regular file above the limit
};

constexpr uint64_t INPUT_FILE_NO_LIMIT = UINT64_MAX;

// Opens path for binary reading. On INPUT_FILE_OPEN *file is the open file
// (the caller closes it) and *size its length; on INPUT_FILE_TOO_LARGE *size
// is the length found; otherwise *file is null. Never blocks on a FIFO.
input_file_status input_file_open(const char* path, uint64_t size_limit, FILE** file, uint64_t* size);

// The "error: " line for a failed open: "cannot open PATH" when the file is
// absent or unreadable, else why it was refused (with the size and the limit
// for a file that is too large).
void input_file_report(const char* path, input_file_status status, uint64_t size, uint64_t size_limit);
