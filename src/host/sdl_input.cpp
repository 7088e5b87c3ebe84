// Keyboard and gamepads into the input record. Two pad slots, player 1 and
// player 2, filled by hot-plug events and never compacted: when player 1's
// pad goes, player 2 keeps its slot and the next pad to arrive is player 1.
#include <SDL.h>

#include <cstdio>

#include "host/host_internal.h"

constexpr int PAD_SLOTS = 2;
constexpr int AXIS_THRESHOLD = 12000;  // beyond this the stick counts as a direction

// Record bytes (buttons byte bits 0-7: up, down, left, right, A, B, C, D).
constexpr int RECORD_P1_BUTTONS = 0;
constexpr int RECORD_P2_BUTTONS = 1;
constexpr int RECORD_P1_START = 2;
constexpr int RECORD_P2_START = 3;
constexpr int RECORD_P1_SELECT = 4;
constexpr int RECORD_P2_SELECT = 5;
constexpr int RECORD_COIN1 = 6;
constexpr int RECORD_COIN2 = 7;
constexpr int RECORD_SERVICE = 8;
constexpr int RECORD_TEST = 9;
constexpr uint8_t BIT_UP = 0x01;
constexpr uint8_t BIT_DOWN = 0x02;
constexpr uint8_t BIT_LEFT = 0x04;
constexpr uint8_t BIT_RIGHT = 0x08;
constexpr uint8_t BIT_A = 0x10;
constexpr uint8_t BIT_B = 0x20;
constexpr uint8_t BIT_C = 0x40;
constexpr uint8_t BIT_D = 0x80;

struct key_bit {
    SDL_Scancode scancode;
    uint8_t bit;  // in byte 0, player 1's buttons
};

constexpr key_bit PLAYER1_KEYS[] = {
    {SDL_SCANCODE_UP, BIT_UP},       // 82
    {SDL_SCANCODE_DOWN, BIT_DOWN},   // 81
    {SDL_SCANCODE_LEFT, BIT_LEFT},   // 80
    {SDL_SCANCODE_RIGHT, BIT_RIGHT}, // 79
    {SDL_SCANCODE_Z, BIT_A},         // 29
    {SDL_SCANCODE_X, BIT_B},         // 27
    {SDL_SCANCODE_C, BIT_C},         // 6
    {SDL_SCANCODE_V, BIT_D},         // 25
};

struct key_byte {
    SDL_Scancode scancode;
    int byte;  // record byte set to 0 or 1
};

// Player 2's buttons and select have no key: they come from the second pad.
constexpr key_byte SINGLE_KEYS[] = {
    {SDL_SCANCODE_1, RECORD_P1_START},   // 30
    {SDL_SCANCODE_2, RECORD_P2_START},   // 31
    {SDL_SCANCODE_3, RECORD_P1_SELECT},  // 32
    {SDL_SCANCODE_5, RECORD_COIN1},      // 34
    {SDL_SCANCODE_6, RECORD_COIN2},      // 35
    {SDL_SCANCODE_9, RECORD_SERVICE},    // 38
    {SDL_SCANCODE_F2, RECORD_TEST},      // 59
};

struct pad_bytes {
    int buttons, start, coin, select;
};

constexpr pad_bytes SLOT_BYTES[PAD_SLOTS] = {
    {RECORD_P1_BUTTONS, RECORD_P1_START, RECORD_COIN1, RECORD_P1_SELECT},
    {RECORD_P2_BUTTONS, RECORD_P2_START, RECORD_COIN2, RECORD_P2_SELECT},
};

// --- state ---
static SDL_GameController* pad_slots[PAD_SLOTS];  // slot 0 player 1, slot 1 player 2

// --- public: mapping ---

void host_keyboard_fill(const uint8_t* keys, uint8_t* inputs) {
    for (const key_bit& key : PLAYER1_KEYS)
        if (keys[key.scancode]) inputs[RECORD_P1_BUTTONS] |= key.bit;
    for (const key_byte& key : SINGLE_KEYS) inputs[key.byte] = keys[key.scancode] ? 1 : 0;
}

void host_pad_fill(const host_pad_controls& pad, uint8_t* buttons, uint8_t* start, uint8_t* coin, uint8_t* select) {
    const uint8_t* b = pad.button;
    if (b[SDL_CONTROLLER_BUTTON_DPAD_UP] || pad.left_y < -AXIS_THRESHOLD) *buttons |= BIT_UP;
    if (b[SDL_CONTROLLER_BUTTON_DPAD_DOWN] || pad.left_y > AXIS_THRESHOLD) *buttons |= BIT_DOWN;
    if (b[SDL_CONTROLLER_BUTTON_DPAD_LEFT] || pad.left_x < -AXIS_THRESHOLD) *buttons |= BIT_LEFT;
    if (b[SDL_CONTROLLER_BUTTON_DPAD_RIGHT] || pad.left_x > AXIS_THRESHOLD) *buttons |= BIT_RIGHT;
    if (b[SDL_CONTROLLER_BUTTON_A]) *buttons |= BIT_A;
    if (b[SDL_CONTROLLER_BUTTON_B]) *buttons |= BIT_B;
    if (b[SDL_CONTROLLER_BUTTON_X]) *buttons |= BIT_C;
    if (b[SDL_CONTROLLER_BUTTON_Y]) *buttons |= BIT_D;
    *start |= b[SDL_CONTROLLER_BUTTON_START] ? 1 : 0;
    *coin |= b[SDL_CONTROLLER_BUTTON_BACK] ? 1 : 0;
    *select |= b[SDL_CONTROLLER_BUTTON_LEFTSHOULDER] ? 1 : 0;
}

void host_read_gamepad(SDL_GameController* pad, uint8_t* buttons, uint8_t* start, uint8_t* coin, uint8_t* select) {
    host_pad_controls controls = {};
    controls.left_x = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
    controls.left_y = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY);
    for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; button++)
        controls.button[button] = SDL_GameControllerGetButton(pad, SDL_GameControllerButton(button)) ? 1 : 0;
    host_pad_fill(controls, buttons, start, coin, select);
}

// --- public: slots ---

void host_pad_added(int device_index) {
    int slot = !pad_slots[0] ? 0 : !pad_slots[1] ? 1 : -1;
    if (slot < 0) return;  // both players have a pad: the third is not opened
    pad_slots[slot] = SDL_GameControllerOpen(device_index);
    if (!pad_slots[slot]) return;
    const char* name = SDL_GameControllerName(pad_slots[slot]);
    fprintf(stderr, "gamepad: %s is player %d\n", name ? name : "?", slot + 1);
}

void host_pad_removed(SDL_JoystickID instance_id) {
    for (SDL_GameController*& pad : pad_slots) {
        if (pad && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == instance_id) {
            SDL_GameControllerClose(pad);
            pad = nullptr;
        }
    }
}

void host_pads_read(uint8_t* inputs) {
    for (int slot = 0; slot < PAD_SLOTS; slot++) {
        if (!pad_slots[slot]) continue;
        const pad_bytes& bytes = SLOT_BYTES[slot];
        host_read_gamepad(pad_slots[slot], &inputs[bytes.buttons], &inputs[bytes.start], &inputs[bytes.coin],
                          &inputs[bytes.select]);
    }
}

void host_pads_close() {
    for (SDL_GameController*& pad : pad_slots) {
        if (pad) SDL_GameControllerClose(pad);
        pad = nullptr;
    }
}

SDL_GameController* host_pad_slot(int slot) { return pad_slots[slot]; }
