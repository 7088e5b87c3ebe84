// The input and system ports in $300000-$3FFFFF outside the video registers:
// player buttons, coins and the test button, start and select, the sound
// command and reply latches, the watchdog kick, the clock chip's port and the
// system latch. Each port decodes its 128 KB block plus a few low address
// bits, so it repeats through the block.
#include <cstring>

#include "app/app.h"
#include "bus/bus.h"
#include "bus/bus_internal.h"
#include "sound/sound.h"

constexpr uint32_t BLOCK_MASK = 0xFE0000;     // the ports decode 128 KB blocks
constexpr uint32_t TEST_BUTTON_BIT = 0x80;    // address bit 7 picks the test-button byte at $300081
constexpr uint32_t RTC_PORT_MASK = 0x7F;      // the clock port repeats every 128 bytes
constexpr uint32_t RTC_PORT_OFFSET = 0x51;    // ... at $380051
constexpr uint8_t UNASSIGNED = 0xFF;

// Bytes of io_inputs, in input_record order.
constexpr int INPUT_P1_BUTTONS = 0, INPUT_P2_BUTTONS = 1, INPUT_P1_START = 2, INPUT_P2_START = 3,
              INPUT_P1_SELECT = 4, INPUT_P2_SELECT = 5, INPUT_COIN1 = 6, INPUT_COIN2 = 7,
              INPUT_SERVICE = 8, INPUT_TEST = 9;

uint8_t io_inputs[INPUT_RECORD_SIZE];  // the frame's input record, latched once per frame
int system_type;                        // bit 7 of $380000; start-up passes 1

// --- port values ---

// The board reads buttons active low; the input record holds them active high.
static uint8_t released_bit(int input, int bit) {
    return io_inputs[input] ? 0 : (uint8_t)(1 << bit);
}

// $300081: bits 0-5 high, bit 6 low, bit 7 the test button.
static uint8_t test_button_port() { return (uint8_t)(0x3F | released_bit(INPUT_TEST, 7)); }

// $320001: coins and service in bits 0-2, bits 3-5 high, the clock chip's
// time pulse in bit 6 and its data out in bit 7.
static uint8_t coin_port() {
    return (uint8_t)(released_bit(INPUT_COIN1, 0) | released_bit(INPUT_COIN2, 1) |
                     released_bit(INPUT_SERVICE, 2) | 0x38 | rtc_time_pulse_level() << 6 |
                     rtc_data_out_level() << 7);
}

// $380000: start and select of both players, bits 4-6 high, the system type in bit 7.
static uint8_t start_port() {
    return (uint8_t)(released_bit(INPUT_P1_START, 0) | released_bit(INPUT_P1_SELECT, 1) |
                     released_bit(INPUT_P2_START, 2) | released_bit(INPUT_P2_SELECT, 3) | 0x70 |
                     (system_type ? 0x80 : 0));
}

// --- public ---

uint8_t io_read8(uint32_t address) {
    int odd = address & 1;
    switch (address & BLOCK_MASK) {
    case 0x300000:  // P1 buttons (R even); test button (R odd, bit 7 set)
        if (!odd) return (uint8_t)~io_inputs[INPUT_P1_BUTTONS];
        return (address & TEST_BUTTON_BIT) ? test_button_port() : UNASSIGNED;
    case 0x320000:  // sound reply (R even); coins, service, clock outputs (R odd)
        return odd ? coin_port() : sound_read_reply();
    case 0x340000:  // P2 buttons (R even)
        return odd ? UNASSIGNED : (uint8_t)~io_inputs[INPUT_P2_BUTTONS];
    case 0x380000:  // start, select, system type (R even)
        return odd ? UNASSIGNED : start_port();
    default:  // $360000, $3A0000, $3E0000: nothing to read
        return UNASSIGNED;
    }
}

void io_write8(uint32_t address, uint8_t value) {
    int odd = address & 1;
    switch (address & BLOCK_MASK) {
    case 0x300000:  // watchdog kick (W odd, any value)
        if (odd) run_watchdog_kick();
        break;
    case 0x320000:  // sound command (W even)
        if (!odd) sound_write_command(value);
        break;
    case 0x380000:  // clock chip control (W $380051): data, clock, strobe
        if ((address & RTC_PORT_MASK) == RTC_PORT_OFFSET) rtc_control_write(value);
        break;
    case 0x3A0000:  // system latch (W odd, value ignored)
        if (odd) io_system_latch_write(address);
        break;
    default:  // $340000, $360000, $3E0000: not connected
        break;
    }
}

void io_set_inputs(const uint8_t* input_record) {
    memcpy(io_inputs, input_record, INPUT_RECORD_SIZE);
}

void io_init(int type) {
    system_type = type;
    memset(io_inputs, 0, sizeof(io_inputs));
    rtc_reset();
}
