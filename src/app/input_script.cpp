// Scripted input: button presses held over chosen frame ranges, read once from a
// text file and ORed into each frame's input record after the host's own input.
//
// One item per line: "FIRST-LAST BUTTONS" or "FIRST BUTTONS" (six frames from
// FIRST), BUTTONS being names joined by '+'; '#' starts a comment.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/app_internal.h"

static const int LINE_PIECE_SIZE = 256;     // pieces of at most 255 characters
static const int SINGLE_FORM_FRAMES = 6;    // "FIRST BUTTONS" holds FIRST to FIRST + 5
static const int P2_SELECT_BYTE = 5;        // no button name sets it

// How a button name changes the item's inputs.
enum button_kind {
    BUTTON_P1 = 1,       // OR mask into byte 0
    BUTTON_P2 = 2,       // OR mask into byte 1
    BUTTON_START = 3,    // byte 2 = 1
    BUTTON_START2 = 4,   // byte 3 = 1
    BUTTON_SELECT = 5,   // byte 4 = 1
    BUTTON_COIN = 6,     // byte 6 = 1
    BUTTON_COIN2 = 7,    // byte 7 = 1
    BUTTON_SERVICE = 8,  // byte 8 = 1
    BUTTON_TEST = 9,     // byte 9 = 1
};

struct script_button {
    const char* name;
    int kind;
    uint8_t mask;
};

// The names a script may use, matched exactly in this order.
static const script_button script_buttons[] = {
    {"up", BUTTON_P1, 0x01},      {"down", BUTTON_P1, 0x02},     {"left", BUTTON_P1, 0x04},
    {"right", BUTTON_P1, 0x08},   {"a", BUTTON_P1, 0x10},        {"b", BUTTON_P1, 0x20},
    {"c", BUTTON_P1, 0x40},       {"d", BUTTON_P1, 0x80},        {"p2up", BUTTON_P2, 0x01},
    {"p2down", BUTTON_P2, 0x02},  {"p2left", BUTTON_P2, 0x04},   {"p2right", BUTTON_P2, 0x08},
    {"p2a", BUTTON_P2, 0x10},     {"p2b", BUTTON_P2, 0x20},      {"p2c", BUTTON_P2, 0x40},
    {"p2d", BUTTON_P2, 0x80},     {"start", BUTTON_START, 0},    {"start2", BUTTON_START2, 0},
    {"select", BUTTON_SELECT, 0}, {"coin", BUTTON_COIN, 0},      {"coin2", BUTTON_COIN2, 0},
    {"service", BUTTON_SERVICE, 0}, {"test", BUTTON_TEST, 0},
};

script_item* script_items;  // accepted lines in file order; lives until the process ends
int script_item_count;      // entries of script_items in use
int script_item_capacity;   // entries allocated

// --- items ---

// Frame numbers are int32; larger ones saturate instead of wrapping around.
static int32_t clamp_to_int32(long value) {
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return (int32_t)value;
}

static const script_button* find_button(const char* name) {
    for (const script_button& button : script_buttons) {
        if (strcmp(button.name, name) == 0) return &button;
    }
    return nullptr;
}

static void apply_button(const script_button* button, uint8_t* inputs) {
    switch (button->kind) {
    case BUTTON_P1: inputs[0] |= button->mask; break;
    case BUTTON_P2: inputs[1] |= button->mask; break;
    case BUTTON_START: inputs[2] = 1; break;
    case BUTTON_START2: inputs[3] = 1; break;
    case BUTTON_SELECT: inputs[4] = 1; break;
    case BUTTON_COIN: inputs[6] = 1; break;
    case BUTTON_COIN2: inputs[7] = 1; break;
    case BUTTON_SERVICE: inputs[8] = 1; break;
    case BUTTON_TEST: inputs[9] = 1; break;
    }
}

// 0, or -1 when the heap is exhausted.
static int append_item(const script_item* item) {
    if (script_item_count == script_item_capacity) {
        int capacity = script_item_capacity ? script_item_capacity * 2 : 64;
        void* grown = realloc(script_items, (size_t)capacity * sizeof(script_item));
        if (!grown) return -1;
        script_items = (script_item*)grown;
        script_item_capacity = capacity;
    }
    script_items[script_item_count++] = *item;
    return 0;
}

// --- public ---

int load_input_script(const char* path) {
    FILE* file = fopen(path, "r");
    if (!file) {
        fprintf(stderr, "error: cannot open %s\n", path);
        return -1;
    }

    char line[LINE_PIECE_SIZE];
    int line_number = 0;
    while (fgets(line, sizeof line, file)) {
        line_number++;
        if (char* comment = strchr(line, '#')) *comment = '\0';

        long first = 0, last = 0;
        char word[200];
        if (sscanf(line, "%ld-%ld %199s", &first, &last, word) != 3) {
            // The single form is tried second, so "100-200" without a word
            // reads as 100 followed by the word "-200".
            if (sscanf(line, "%ld %199s", &first, word) != 2) continue;
            last = clamp_to_int32(first) + (long)(SINGLE_FORM_FRAMES - 1);
        }

        script_item item;
        item.first = clamp_to_int32(first);
        item.last = clamp_to_int32(last);
        memset(item.inputs, 0, sizeof item.inputs);

        for (char* part = strtok(word, "+"); part; part = strtok(nullptr, "+")) {
            const script_button* button = find_button(part);
            if (!button) {
                fprintf(stderr, "%s:%d: unknown button '%s'\n", path, line_number, part);
                fclose(file);
                return -1;
            }
            apply_button(button, item.inputs);
        }
        if (append_item(&item) != 0) {
            fprintf(stderr, "error: out of memory reading %s\n", path);
            fclose(file);
            return -1;
        }
    }
    fclose(file);
    return 0;
}

void script_apply(long frame, uint8_t* record) {
    for (int i = 0; i < script_item_count; i++) {
        const script_item* item = &script_items[i];
        if (frame < item->first || frame > item->last) continue;
        for (int b = 0; b < INPUT_RECORD_SIZE; b++) {
            if (b != P2_SELECT_BYTE) record[b] |= item->inputs[b];
        }
    }
}
