// The pure pieces of the host: letterbox rectangles, pacing arithmetic, the
// audio queue levels of a device format, and the keyboard and pad mapping.
#include <gtest/gtest.h>

#include <cstring>

#include "host/host_internal.h"

namespace {

// In fullscreen the tighter side bounds the picture and the other side follows from 4:3, with the
// rest split evenly. 1920x1080 is bound by height: 1080 * 4 / 3 = 1440 wide, leaving (1920 - 1440)
// / 2 = 240 on the left. 1001x2000 is bound by width: 1001 * 3 / 4 truncates to 750, and y is
// (2000 - 750) / 2 = 625. At 640x0 the width stays 640 instead of shrinking to 0 * 4 / 3.
TEST(Letterbox, FullscreenKeepsFourThirdsCentredAndAWindowIsFilled) {
    struct letterbox_case {
        int w, h, fullscreen;
        SDL_Rect expected;
    };
    const letterbox_case cases[] = {
        {1920, 1080, 1, {240, 0, 1440, 1080}},
        {1080, 1920, 1, {0, 555, 1080, 810}},  // portrait: width-bound
        {1280, 1024, 1, {0, 32, 1280, 960}},
        {1024, 768, 1, {0, 0, 1024, 768}},
        {1000, 333, 1, {278, 0, 444, 333}},    // truncating divisions
        {1001, 2000, 1, {0, 625, 1001, 750}},
        {0, 0, 1, {0, 0, 0, 0}},               // no output size known
        {640, 0, 1, {0, 0, 640, 0}},
        {640, 448, 0, {0, 0, 640, 448}},       // a window is stretched whatever its shape
        {1000, 200, 0, {0, 0, 1000, 200}},
    };
    for (const letterbox_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " fullscreen " << c.fullscreen);
        SDL_Rect r = host_letterbox_rect(c.w, c.h, c.fullscreen);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.w, c.expected.w);
        EXPECT_EQ(r.h, c.expected.h);
    }
}

// One frame lasts 16.896 ms, so each result is that period times the counter frequency. All three
// frequencies divide evenly, which means no rounding is tested here.
TEST(Pacing, StepIsTheFramePeriodInWholeTicks) {
    EXPECT_EQ(host_pacing_step(1000000000), 16896000u);  // nanosecond counter
    EXPECT_EQ(host_pacing_step(1000000), 16896u);
    EXPECT_EQ(host_pacing_step(10000000), 168960u);
}

TEST(Pacing, SleepsToTheDeadlineAndReBasesOnlyWhenFarBehind) {
    const uint64_t f = 1000000000;  // ticks per second
    const uint64_t ms = f / 1000;
    // At 500 s in nanosecond ticks the deadline is far above 32 bits, so a result narrowed to 32
    // bits on the way would fail every case.
    const uint64_t deadline = 500 * f;
    struct pacing_case {
        uint64_t now;
        uint64_t delay_ms;
        uint64_t deadline;
    };
    const pacing_case cases[] = {
        {deadline - 16 * ms, 16, deadline},                  // early: sleep the rest
        {deadline - 10 * ms - ms / 2, 10, deadline},         // whole milliseconds, truncated
        {deadline - ms / 2, 0, deadline},                    // under a millisecond: no sleep
        {deadline, 0, deadline},                             // on time
        {deadline + 50 * ms, 0, deadline},                   // late: caught up by later frames
        {deadline + 100 * ms, 0, deadline},                  // exactly 100 ms late still keeps it
        {deadline + 100 * ms + 1, 0, deadline + 100 * ms + 1},  // beyond: re-based
        {deadline + 150 * ms, 0, deadline + 150 * ms},
    };
    for (const pacing_case& c : cases) {
        // The difference is unsigned and wraps when now is early; the cast to a signed type makes
        // the trace read -16000000 for the first case.
        SCOPED_TRACE(testing::Message() << "now - deadline = " << int64_t(c.now - deadline));
        host_pacing_wait wait = host_pacing_after_step(deadline, c.now, f);
        EXPECT_EQ(wait.delay_ms, c.delay_ms);
        EXPECT_EQ(wait.deadline, c.deadline);
    }
}

// The levels are fractions of a second of sound in bytes: a quarter for high, 0.06 for target,
// 0.008 for low. At 384000 bytes per second that gives 96000, 23040 and 3072.
TEST(AudioLevels, FromTheDeviceFormat) {
    host_audio_levels fl = host_audio_levels_for(48000, AUDIO_F32SYS, 2);
    EXPECT_EQ(fl.frame_bytes, 8);
    EXPECT_EQ(fl.bytes_per_second, 384000.0);
    EXPECT_EQ(fl.high, 96000u);
    EXPECT_EQ(fl.target, 23040u);
    EXPECT_EQ(fl.low, 3072u);

    // This rate does not divide evenly: 222220 * 0.06 = 13333.2 and 222220 * 0.008 = 1777.76 are
    // both cut to whole bytes. Neither 13333 nor 1777 is a multiple of the 4-byte frame, so the
    // levels are thresholds and not whole numbers of frames.
    host_audio_levels s16 = host_audio_levels_for(55555, AUDIO_S16LSB, 2);
    EXPECT_EQ(s16.frame_bytes, 4);
    EXPECT_EQ(s16.bytes_per_second, 222220.0);
    EXPECT_EQ(s16.high, 55555u);
    EXPECT_EQ(s16.target, 13333u);
    EXPECT_EQ(s16.low, 1777u);

    host_audio_levels mono8 = host_audio_levels_for(22050, AUDIO_U8, 1);
    EXPECT_EQ(mono8.frame_bytes, 1);
    EXPECT_EQ(mono8.target, 1323u);
}

TEST(Keyboard, TableFillsTheRecord) {
    struct key_case {
        int scancode;
        int byte;
        uint8_t value;
    };
    const key_case cases[] = {
        {82, 0, 0x01}, {81, 0, 0x02}, {80, 0, 0x04}, {79, 0, 0x08}, {29, 0, 0x10}, {27, 0, 0x20}, {6, 0, 0x40},
        {25, 0, 0x80}, {30, 2, 1},    {31, 3, 1},    {32, 4, 1},    {34, 6, 1},    {35, 7, 1},   {38, 8, 1},
        {59, 9, 1},
    };
    uint8_t keys[SDL_NUM_SCANCODES] = {};
    uint8_t record[10] = {};
    host_keyboard_fill(keys, record);
    for (uint8_t byte : record) EXPECT_EQ(byte, 0);

    for (const key_case& c : cases) {
        SCOPED_TRACE(c.scancode);
        // Both arrays start clean for each case, since bits already in byte 0 survive a fill and
        // would show up in the next case.
        memset(keys, 0, sizeof keys);
        memset(record, 0, sizeof record);
        keys[c.scancode] = 1;
        host_keyboard_fill(keys, record);
        // All ten bytes are compared, so a key that also reaches a byte not its own fails too.
        for (int byte = 0; byte < 10; byte++) EXPECT_EQ(record[byte], byte == c.byte ? c.value : 0) << byte;
    }

    // All held together: byte 0 ORs in, bytes 1 and 5 have no key.
    memset(keys, 0, sizeof keys);
    // The eight byte-0 values are distinct single bits, so together they make 0xFF.
    for (const key_case& c : cases) keys[c.scancode] = 1;
    memset(record, 0, sizeof record);
    record[0] = 0x00;
    host_keyboard_fill(keys, record);
    const uint8_t all[10] = {0xFF, 0, 1, 1, 1, 0, 1, 1, 1, 1};
    EXPECT_EQ(memcmp(record, all, 10), 0);

    // The byte-0 keys OR into what is there; the single keys assign.
    memset(keys, 0, sizeof keys);
    keys[SDL_SCANCODE_UP] = 1;
    // Byte 0 keeps 0x80 although scancode 25 is not held, giving 0x80 | 0x01 = 0x81, while byte 2
    // drops from 1 to 0 because scancode 30 is up. A caller that reuses a record must therefore
    // clear byte 0 itself, or released keys stay set.
    uint8_t preset[10] = {0x80, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    host_keyboard_fill(keys, preset);
    EXPECT_EQ(preset[0], 0x81);
    EXPECT_EQ(preset[2], 0);
}

// The stick sets the same direction bits as the dpad, with negative y as up. The dead zone
// includes its ends, so 12000 does nothing and 12001 counts. Full travel left and down gives 0x04
// | 0x02 = 0x06, and uses -32768, which has no positive counterpart in 16 bits.
TEST(Gamepad, ControlsMapIntoTheFourBytes) {
    struct pad_case {
        const char* what;
        int button;        // -1: none
        int16_t x, y;
        uint8_t buttons, start, coin, select;
    };
    const pad_case cases[] = {
        {"nothing", -1, 0, 0, 0, 0, 0, 0},
        {"dpad up", SDL_CONTROLLER_BUTTON_DPAD_UP, 0, 0, 0x01, 0, 0, 0},
        {"dpad down", SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0, 0, 0x02, 0, 0, 0},
        {"dpad left", SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0, 0, 0x04, 0, 0, 0},
        {"dpad right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0, 0, 0x08, 0, 0, 0},
        {"A", SDL_CONTROLLER_BUTTON_A, 0, 0, 0x10, 0, 0, 0},
        {"B", SDL_CONTROLLER_BUTTON_B, 0, 0, 0x20, 0, 0, 0},
        {"X", SDL_CONTROLLER_BUTTON_X, 0, 0, 0x40, 0, 0, 0},
        {"Y", SDL_CONTROLLER_BUTTON_Y, 0, 0, 0x80, 0, 0, 0},
        {"start", SDL_CONTROLLER_BUTTON_START, 0, 0, 0, 1, 0, 0},
        {"back", SDL_CONTROLLER_BUTTON_BACK, 0, 0, 0, 0, 1, 0},
        {"left shoulder", SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0, 0, 0, 0, 0, 1},
        {"guide does nothing", SDL_CONTROLLER_BUTTON_GUIDE, 0, 0, 0, 0, 0, 0},
        {"y -12000 is no direction", -1, 0, -12000, 0, 0, 0, 0},
        {"y -12001 is up", -1, 0, -12001, 0x01, 0, 0, 0},
        {"y 12000 is no direction", -1, 0, 12000, 0, 0, 0, 0},
        {"y 12001 is down", -1, 0, 12001, 0x02, 0, 0, 0},
        {"x -12001 is left", -1, -12001, 0, 0x04, 0, 0, 0},
        {"x 12001 is right", -1, 12001, 0, 0x08, 0, 0, 0},
        {"x -12000 and 12000 are nothing", -1, -12000, 12000, 0, 0, 0, 0},
        {"diagonal at full travel", -1, -32768, 32767, 0x06, 0, 0, 0},
    };
    for (const pad_case& c : cases) {
        SCOPED_TRACE(c.what);
        host_pad_controls pad = {};
        // Stick cases carry -1, which must not be used as an index.
        if (c.button >= 0) pad.button[c.button] = 1;
        pad.left_x = c.x;
        pad.left_y = c.y;
        uint8_t buttons = 0, start = 0, coin = 0, select = 0;
        host_pad_fill(pad, &buttons, &start, &coin, &select);
        EXPECT_EQ(buttons, c.buttons);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(coin, c.coin);
        EXPECT_EQ(select, c.select);
    }
    // A pad ORs into what the keyboard set.
    host_pad_controls pad = {};
    pad.button[SDL_CONTROLLER_BUTTON_A] = 1;
    // A is the only button held: buttons becomes 0x01 | 0x10 = 0x11, and start stays 1 although
    // the pad's own start is up.
    uint8_t buttons = 0x01, start = 1, coin = 0, select = 0;
    host_pad_fill(pad, &buttons, &start, &coin, &select);
    EXPECT_EQ(buttons, 0x11);
    EXPECT_EQ(start, 1);
}

}  // namespace
