// The window on a real X server (the test script starts Xvfb): the picture
// must arrive on the screen, stretched in a window and letterboxed 4:3 in
// fullscreen. The screen is read back with ffmpeg's x11grab.
#include <SDL.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/host_internal.h"
#include "../host_test_util.h"

using namespace host_test;

namespace {

constexpr uint32_t RED = 0xFFFF0000, GREEN = 0xFF00FF00, BLUE = 0xFF0000FF, WHITE = 0xFFFFFFFF;

class X11Window : public ::testing::Test {
protected:
    void SetUp() override {
        if (!getenv("DISPLAY") || !*getenv("DISPLAY")) GTEST_SKIP() << "no X server (DISPLAY unset)";
        host_front_reset();
        unsetenv("SDL_VIDEODRIVER");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("VK_WINDOW_TRACE", "1", 1);
        // Quadrants: red, green / blue, white.
        for (int y = 0; y < HOST_FRAME_HEIGHT; y++)
            for (int x = 0; x < HOST_FRAME_WIDTH; x++)
                frame[y * HOST_FRAME_WIDTH + x] = y < 112 ? (x < 160 ? RED : GREEN) : (x < 160 ? BLUE : WHITE);
    }
    void TearDown() override {
        if (started) host_shutdown();
        unsetenv("VK_WINDOW_TRACE");
        unsetenv("SDL_AUDIODRIVER");
    }
    std::string start(int scale, int fullscreen) {
        testing::internal::CaptureStderr();
        int result = host_init("Quorvel window test", scale, fullscreen, 0, nullptr);
        std::string messages = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, 0) << messages;
        started = result == 0;
        return messages;
    }
    std::string present(int frames) {
        testing::internal::CaptureStderr();
        for (int i = 0; i < frames; i++) EXPECT_TRUE(host_frame(frame, inputs));
        return testing::internal::GetCapturedStderr();
    }
    // The screen's RGB pixels of a rectangle.
    std::vector<uint8_t> grab(int x, int y, int w, int h) {
        std::string out = dir + "/grab.rgb";
        std::string input = std::string(getenv("DISPLAY")) + "+" + std::to_string(x) + "," + std::to_string(y);
        run_result r = run_program({"ffmpeg", "-v", "error", "-f", "x11grab", "-draw_mouse", "0", "-video_size",
                                    std::to_string(w) + "x" + std::to_string(h), "-i", input, "-frames:v", "1", "-f",
                                    "rawvideo", "-pix_fmt", "rgb24", "-y", out},
                                   dir);
        EXPECT_TRUE(exited_zero(r)) << r.err;
        return read_file(out);
    }
    static uint32_t pixel_at(const std::vector<uint8_t>& rgb, int w, int x, int y) {
        size_t i = (size_t(y) * w + x) * 3;
        if (i + 2 >= rgb.size()) return 0;
        return 0xFF000000u | uint32_t(rgb[i]) << 16 | uint32_t(rgb[i + 1]) << 8 | rgb[i + 2];
    }
    void expect_quadrants(const std::vector<uint8_t>& rgb, int stride, int x0, int y0, int w, int h) {
        EXPECT_EQ(pixel_at(rgb, stride, x0 + w / 4, y0 + h / 4), RED);
        EXPECT_EQ(pixel_at(rgb, stride, x0 + 3 * w / 4, y0 + h / 4), GREEN);
        EXPECT_EQ(pixel_at(rgb, stride, x0 + w / 4, y0 + 3 * h / 4), BLUE);
        EXPECT_EQ(pixel_at(rgb, stride, x0 + 3 * w / 4, y0 + 3 * h / 4), WHITE);
        // The corners too: the picture reaches the rectangle's edges.
        EXPECT_EQ(pixel_at(rgb, stride, x0 + 1, y0 + 1), RED);
        EXPECT_EQ(pixel_at(rgb, stride, x0 + w - 2, y0 + h - 2), WHITE);
    }
    temp_dir scratch{"quorvel-host"};
    std::string dir = scratch.path();
    bool started = false;
    uint32_t frame[HOST_FRAME_PIXELS];
    uint8_t inputs[10] = {};
};

TEST_F(X11Window, ScaledWindowShowsThePictureAndStretchesWhenResized) {
    start(2, 0);
    EXPECT_TRUE(host_frame(nullptr, inputs));  // frame 0: nothing presented, no trace
    std::string trace = present(6);
    EXPECT_EQ(trace, "[window] output 640x448 dst 0,0 640x448 fullscreen=0\n");
    SDL_Window* window = host_sdl_window();
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 448);
    expect_quadrants(grab(x, y, w, h), w, 0, 0, w, h);

    // Any shape the user gives the window: the picture fills it.
    SDL_SetWindowSize(window, 500, 300);
    present(6);
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    ASSERT_EQ(w, 500);
    ASSERT_EQ(h, 300);
    expect_quadrants(grab(x, y, w, h), w, 0, 0, w, h);
}

TEST_F(X11Window, FullscreenIsLetterboxedFourThirds) {
    start(1, 1);
    SDL_Rect screen;
    ASSERT_EQ(SDL_GetDisplayBounds(0, &screen), 0);
    std::string trace = present(8);
    SDL_Rect expected = host_letterbox_rect(screen.w, screen.h, 1);
    char line[128];
    snprintf(line, sizeof line, "[window] output %dx%d dst %d,%d %dx%d fullscreen=1\n", screen.w, screen.h, expected.x,
             expected.y, expected.w, expected.h);
    EXPECT_EQ(trace, line);
    std::vector<uint8_t> rgb = grab(0, 0, screen.w, screen.h);
    expect_quadrants(rgb, screen.w, expected.x, expected.y, expected.w, expected.h);
    // Black bars outside the 4:3 rectangle.
    if (expected.y > 1) {
        EXPECT_EQ(pixel_at(rgb, screen.w, screen.w / 2, expected.y / 2), 0xFF000000u);
    }
    if (expected.x > 1) {
        EXPECT_EQ(pixel_at(rgb, screen.w, expected.x / 2, screen.h / 2), 0xFF000000u);
    }
}

// A scale whose window is too large is refused with the window's error line:
// one that SDL refuses itself, and ones whose pixel counts do not fit in an
// int and would wrap round to a tiny window.
TEST_F(X11Window, TooLargeAScaleIsRefused) {
    for (int scale : {52, 67108864, INT_MAX}) {
        SCOPED_TRACE(scale);
        testing::internal::CaptureStderr();
        int result = host_init("Quorvel window test", scale, 0, 0, nullptr);
        std::string messages = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, -1);
        EXPECT_EQ(messages.rfind("error: SDL_CreateWindow: ", 0), 0u) << messages;
        host_shutdown();
    }
}

// From a window and back, and from --fullscreen to a window: leaving
// fullscreen gives the scaled size, whichever way the run started.
TEST_F(X11Window, F11SwitchesBetweenWindowAndFullscreen) {
    struct f11_case {
        int scale;
        int fullscreen;  // at start
    };
    for (const f11_case& c : {f11_case{1, 0}, f11_case{2, 1}}) {
        SCOPED_TRACE(c.fullscreen ? "started fullscreen" : "started in a window");
        start(c.scale, c.fullscreen);
        present(2);
        SDL_Event f11 = {};
        f11.type = SDL_KEYDOWN;
        f11.key.keysym.sym = SDLK_F11;
        if (!c.fullscreen) {
            SDL_PushEvent(&f11);
            present(4);
            EXPECT_EQ(host_sdl_fullscreen_flag(), 1);
            EXPECT_NE(SDL_GetWindowFlags(host_sdl_window()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
        }
        SDL_PushEvent(&f11);
        present(4);
        EXPECT_EQ(host_sdl_fullscreen_flag(), 0);
        EXPECT_EQ(SDL_GetWindowFlags(host_sdl_window()) & SDL_WINDOW_FULLSCREEN, 0u);
        int w = 0, h = 0;
        SDL_GetWindowSize(host_sdl_window(), &w, &h);
        EXPECT_EQ(w, c.scale * 320);
        EXPECT_EQ(h, c.scale * 224);
        host_shutdown();
        started = false;
    }
}

// Real key presses through the X server (XTest, by xdotool) into the record.
TEST_F(X11Window, KeyboardFillsTheRecordAndEscapeQuits) {
    if (run_program({"xdotool", "version"}, dir).status != 0) GTEST_SKIP() << "xdotool is not installed";
    start(1, 0);
    present(3);
    run_result found = run_program({"xdotool", "search", "--sync", "--name", "Quorvel window test"}, dir);
    ASSERT_TRUE(exited_zero(found)) << found.err;
    std::string window_id = found.out.substr(0, found.out.find('\n'));
    run_result focus = run_program({"xdotool", "windowactivate", "--sync", window_id}, dir);
    ASSERT_TRUE(exited_zero(focus)) << focus.err;
    present(3);

    struct key_case {
        const char* key;
        int byte;
        uint8_t value;
    };
    const key_case cases[] = {{"Up", 0, 0x01}, {"z", 0, 0x10}, {"v", 0, 0x80}, {"1", 2, 1}, {"5", 6, 1}, {"F2", 9, 1}};
    for (const key_case& c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(exited_zero(run_program({"xdotool", "keydown", c.key}, dir)));
        bool seen = false;
        for (int i = 0; i < 30 && !seen; i++) {
            memset(inputs, 0, sizeof inputs);
            EXPECT_TRUE(host_frame(frame, inputs));
            seen = inputs[c.byte] == c.value;
        }
        EXPECT_TRUE(seen);
        for (int byte = 0; byte < 10; byte++) EXPECT_EQ(inputs[byte], byte == c.byte ? c.value : 0) << byte;
        ASSERT_TRUE(exited_zero(run_program({"xdotool", "keyup", c.key}, dir)));
        bool released = false;
        for (int i = 0; i < 30 && !released; i++) {
            memset(inputs, 0, sizeof inputs);
            EXPECT_TRUE(host_frame(frame, inputs));
            released = inputs[c.byte] == 0;
        }
        EXPECT_TRUE(released);
    }

    ASSERT_TRUE(exited_zero(run_program({"xdotool", "key", "Escape"}, dir)));
    bool quit = false;
    for (int i = 0; i < 30 && !quit; i++) quit = !host_frame(frame, inputs);
    EXPECT_TRUE(quit);
}

}  // namespace
