// The miss list: the input is a few addresses to record, then the previous
// contents of the file they are merged into. The merged file must come out
// as sorted "%06X" lines, each value once, holding every address recorded.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "exec/exec.h"
#include "exec/exec_internal.h"
#include "fuzz_support.h"

static fuzz_memory_file miss_file;
static const int MAX_RECORDED = 64;

static std::string file_contents(int fd) {
    std::string text;
    char buffer[4096];
    off_t at = 0;
    for (ssize_t n; (n = pread(fd, buffer, sizeof buffer, at)) > 0; at += n) text.append(buffer, (size_t)n);
    return text;
}

// The values of the written file, or abort() on a line of another form.
static std::vector<uint64_t> written_values(const std::string& text) {
    std::vector<uint64_t> values;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) abort();  // every line ends in a newline
        size_t length = end - start;
        if (length < 6 || length > 8) abort();
        uint64_t value = 0;
        for (size_t i = start; i < end; i++) {
            char c = text[i];
            if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) abort();
            value = value * 16 + (uint64_t)(c <= '9' ? c - '0' : c - 'A' + 10);
        }
        if (length > 6 && text[start] == '0') abort();  // padded to six digits, no more
        values.push_back(value);
        start = end + 1;
    }
    return values;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_reader input{data, size};
    exec_clear_miss_list();
    int recorded = input.byte() % (MAX_RECORDED + 1);
    for (int i = 0; i < recorded; i++) exec_record_miss(input.dword());

    const char* path = fuzz_file_with(&miss_file, input.rest(), input.left());
    if (exec_dump_misses(path) != 0) abort();  // a memory file can always be written

    std::vector<uint64_t> values = written_values(file_contents(miss_file.fd));
    for (size_t i = 1; i < values.size(); i++) {
        if (values[i] <= values[i - 1]) abort();  // ascending, each value once
    }
    for (size_t i = 0; i < miss_count; i++) {
        bool found = false;
        for (uint64_t v : values) found = found || v == miss_list[i];
        if (!found) abort();
    }
    return 0;
}
