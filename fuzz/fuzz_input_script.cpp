// The scripted-input file: the input is the file's contents. A load either
// succeeds or fails with its message; either way the items it kept must be
// applicable to any frame without touching P2 select.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/app_internal.h"
#include "fuzz_support.h"

static fuzz_memory_file script_file;

// Each input starts from no script, as a run does.
static void forget_script_items() {
    free(script_items);
    script_items = nullptr;
    script_item_count = 0;
    script_item_capacity = 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    forget_script_items();
    int result = load_input_script(fuzz_file_with(&script_file, data, size));
    if (result != 0 && result != -1) abort();
    if (script_item_count < 0) abort();
    static const long probe_frames[] = {0, 1, 5, 300, -3, 2147483647L, -2147483648L};
    for (long frame : probe_frames) {
        uint8_t record[INPUT_RECORD_SIZE];
        memset(record, 0, sizeof record);
        script_apply(frame, record);
        if (record[5] != 0) abort();  // no button name sets P2 select
        for (int b = 2; b < INPUT_RECORD_SIZE; b++) {
            if (record[b] > 1) abort();  // bytes 2-9 are 0 or 1
        }
    }
    forget_script_items();
    return 0;
}
