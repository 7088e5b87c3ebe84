// The miss list: the input is a few addresses to record, then the previous
// contents of the file they are merged into. The merged file must come out
// as sorted "%06X" lines, each value once, holding every address recorded.
#include <unistd.h>  // rmdir

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "exec/exec.h"
#include "exec/exec_internal.h"
#include "fuzz_support.h"

static const int MAX_RECORDED = 64;

// The list is replaced by renaming a finished copy over it, so it must be a
// file in a directory: one of the process's own, in memory where there is one.
static char miss_path[256];
static const char* miss_directory;

static void remove_miss_path() {
    remove(miss_path);
    rmdir(miss_directory);
}

static void make_miss_path() {
    static char directory[] = "/dev/shm/quorvel-fuzz-XXXXXX";
    static char fallback[] = "/tmp/quorvel-fuzz-XXXXXX";
    const char* made = mkdtemp(directory);
    if (!made) made = mkdtemp(fallback);
    if (!made) {
        perror("mkdtemp");
        abort();
    }
    snprintf(miss_path, sizeof miss_path, "%s/misses", made);
    miss_directory = made;
    atexit(remove_miss_path);
}

static void write_file(const char* path, const uint8_t* data, size_t size) {
    FILE* file = fopen(path, "wb");
    if (!file || fwrite(data, 1, size, file) != size || fclose(file) != 0) abort();
}

static std::string file_contents(const char* path) {
    std::string text;
    FILE* file = fopen(path, "rb");
    if (!file) abort();
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
    fclose(file);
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

    if (!miss_path[0]) make_miss_path();
    write_file(miss_path, input.rest(), input.left());
    if (exec_dump_misses(miss_path) != 0) abort();  // a small regular file can always be replaced

    std::vector<uint64_t> values = written_values(file_contents(miss_path));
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
