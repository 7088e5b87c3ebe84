// The command line: the input is the argument vector, words separated by NUL
// bytes. Every word gets its own exact-size heap block, so that a read past a
// word's end is caught. --help and -h end the process by design and are left out.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/app_internal.h"

static bool inside_some_word(const char* p, const std::vector<char*>& words) {
    for (char* word : words) {
        if (p >= word && p <= word + strlen(word)) return true;
    }
    return false;
}

static void check_parsed(const options& opts, const std::vector<char*>& words) {
    if (!opts.rom_dir || !opts.bios_dir || !opts.bios_file) abort();
    if (opts.screenshot_count < 0 || opts.screenshot_count > SCREENSHOT_MAX) abort();
    for (int i = 0; i < opts.screenshot_count; i++) {
        // The file name is the text after the value's first ':'.
        const char* file = opts.screenshots[i].file;
        if (!inside_some_word(file, words) || file[-1] != ':') abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char*> words;
    words.push_back(strdup("quorvel"));
    size_t start = 0;
    for (size_t i = 0; i <= size; i++) {
        if (i < size && data[i] != 0) continue;
        size_t length = i - start;
        char* word = (char*)malloc(length + 1);
        memcpy(word, data + start, length);
        word[length] = '\0';
        words.push_back(word);
        start = i + 1;
    }
    bool ends_process = false;
    for (char* word : words) {
        if (strcmp(word, "--help") == 0 || strcmp(word, "-h") == 0) ends_process = true;
    }
    if (!ends_process) {
        options opts;
        int result = parse_options((int)words.size(), words.data(), &opts);
        if (result == 0) {
            check_parsed(opts, words);
        } else if (result != -1) {
            abort();
        }
    }
    for (char* word : words) free(word);
    return 0;
}
