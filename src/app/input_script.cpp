// Scripted input: button presses held over chosen frame ranges, read once from a
// text file and ORed into each frame's input record after the host's own input.
//
// One item per line: "FIRST-LAST BUTTONS" or "FIRST BUTTONS" (six frames from
// FIRST), BUTTONS being names joined by '+'; '#' starts a comment.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/app_internal.h"
#include "common/input_file.h"
#include "common/saturating_decimal.h"

static const int LINE_PIECE_SIZE = 256;     // pieces of at most 255 characters
static const int WORD_LENGTH_MAX = 199;     // characters of BUTTONS kept; the rest is ignored
static const int SINGLE_FORM_FRAMES = 6;    // "FIRST BUTTONS" holds FIRST to FIRST + 5
static const int P2_SELECT_BYTE = 5;        // no button name sets it
// A script of a line per frame for hours of play stays far below this; a
// larger file is not a script.
static const uint64_t SCRIPT_FILE_MAX = 16ull << 20;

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

// --- lines ---

// Blanks, then the word up to the next blank, cut to WORD_LENGTH_MAX
// characters; 0 when there is no word.
static int read_word(const char* text, char (&word)[WORD_LENGTH_MAX + 1]) {
    while (text_is_blank(*text)) text++;
    int length = 0;
    while (text[length] && !text_is_blank(text[length]) && length < WORD_LENGTH_MAX) length++;
    memcpy(word, text, (size_t)length);
    word[length] = '\0';
    return length > 0;
}

// One line (its comment cut) as "FIRST-LAST BUTTONS", else as "FIRST BUTTONS"
// covering six frames; 0 when it is neither. Numbers are signed decimals
// that may follow blanks; the '-' stands directly after FIRST. Because the
// range form is tried first, "100-200" alone reads as 100 with the word -200.
static int parse_item_line(const char* line, script_item* item, char (&word)[WORD_LENGTH_MAX + 1]) {
    int32_t first = 0, last = 0;
    const char* after_first;
    if (!saturating_decimal_read(line, &first, &after_first)) return 0;
    const char* after_last;
    if (*after_first == '-' && saturating_decimal_read(after_first + 1, &last, &after_last) &&
        read_word(after_last, word)) {
        item->first = first;
        item->last = last;
        return 1;
    }
    if (!read_word(after_first, word)) return 0;
    int64_t single_last = (int64_t)first + (SINGLE_FORM_FRAMES - 1);
    item->first = first;
    item->last = single_last > INT32_MAX ? INT32_MAX : (int32_t)single_last;
    return 1;
}

// --- items ---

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
    FILE* file = nullptr;
    uint64_t size = 0;
    input_file_status status = input_file_open(path, SCRIPT_FILE_MAX, &file, &size);
    if (status != INPUT_FILE_OPEN) {
        input_file_report(path, status, size, SCRIPT_FILE_MAX);
        return -1;
    }

    char line[LINE_PIECE_SIZE];
    int line_number = 0;
    while (fgets(line, sizeof line, file)) {
        line_number++;
        if (char* comment = strchr(line, '#')) *comment = '\0';

        script_item item;
        char word[WORD_LENGTH_MAX + 1];
        if (!parse_item_line(line, &item, word)) continue;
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
