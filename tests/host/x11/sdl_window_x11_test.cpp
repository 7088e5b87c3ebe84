// The window on a real X server (the test script starts Xvfb): the picture
// must arrive on the screen, stretched in a window and letterboxed 4:3 in
// fullscreen. The screen is read back with ffmpeg's x11grab. The window
// manager and the server work in their own time: each test presents frames
// until the state it needs is there, within a generous deadline.
#include <SDL.h>
#include <gtest/gtest.h>
// After gtest: Xlib's macros (None, Bool) would break its headers.
#include <SDL_syswm.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/host_internal.h"
#include "../host_test_util.h"

using namespace host_test;

namespace {

constexpr uint32_t RED = 0xFFFF0000, GREEN = 0xFF00FF00, BLUE = 0xFF0000FF, WHITE = 0xFFFFFFFF;
// How long the window manager and the server may take to follow a change. A
// loaded machine can be slow; a long wait costs nothing when all goes well.
constexpr std::chrono::seconds STATE_WAIT{30};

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
        EXPECT_EQ(SDL_GetDisplayBounds(0, &screen), 0) << SDL_GetError();
        return messages;
    }
    std::string present(int frames) {
        testing::internal::CaptureStderr();
        for (int i = 0; i < frames; i++) EXPECT_TRUE(host_frame(frame, inputs));
        return testing::internal::GetCapturedStderr();
    }
    // Presents frames, the record cleared before each, until ready() holds
    // after one; false when the time is up first.
    bool present_until(const std::function<bool()>& ready) {
        auto deadline = std::chrono::steady_clock::now() + STATE_WAIT;
        do {
            memset(inputs, 0, sizeof inputs);
            if (!host_frame(frame, inputs)) quit_asked = true;
            if (ready()) return true;
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }
    // The whole screen's RGB pixels.
    std::vector<uint8_t> grab_screen() {
        std::string out = dir + "/grab.rgb";
        std::remove(out.c_str());  // a failed grab must not leave an older picture to read
        run_result r = run_program({"ffmpeg", "-v", "error", "-f", "x11grab", "-draw_mouse", "0", "-video_size",
                                    std::to_string(screen.w) + "x" + std::to_string(screen.h), "-i", getenv("DISPLAY"),
                                    "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-y", out},
                                   dir);
        EXPECT_TRUE(exited_zero(r)) << r.err;
        return read_file(out);
    }
    uint32_t pixel_at(int x, int y) const {
        size_t i = (size_t(y) * screen.w + x) * 3;
        if (x < 0 || y < 0 || x >= screen.w || i + 2 >= shown.size()) return 0;
        return 0xFF000000u | uint32_t(shown[i]) << 16 | uint32_t(shown[i + 1]) << 8 | shown[i + 2];
    }
    // Where the screen last grabbed differs from the picture stretched over
    // the rectangle (screen coordinates); empty when it is all there.
    std::string picture_faults(const SDL_Rect& r) const {
        struct sample {
            int x, y;
            uint32_t colour;
        };
        const sample samples[] = {
            // Quadrants: red, green / blue, white.
            {r.w / 4, r.h / 4, RED}, {3 * r.w / 4, r.h / 4, GREEN}, {r.w / 4, 3 * r.h / 4, BLUE},
            {3 * r.w / 4, 3 * r.h / 4, WHITE},
            // The corners: the picture reaches the rectangle's edges.
            {1, 1, RED}, {r.w - 2, r.h - 2, WHITE},
            // Either side of the middle: stretched over this rectangle, not
            // over one of another size.
            {r.w / 2 - 3, r.h / 4, RED}, {r.w / 2 + 2, r.h / 4, GREEN}, {r.w / 4, r.h / 2 - 3, RED},
            {r.w / 4, r.h / 2 + 2, BLUE}};
        std::string faults;
        for (const sample& s : samples) {
            uint32_t seen = pixel_at(r.x + s.x, r.y + s.y);
            if (seen == s.colour) continue;
            char line[96];
            snprintf(line, sizeof line, "at %d,%d: %08X, not %08X\n", r.x + s.x, r.y + s.y, seen, s.colour);
            faults += line;
        }
        return faults;
    }
    // Presents frames until the screen shows the picture in the rectangle
    // that place() gives; what still differs when the time is up.
    std::string wait_for_picture(const std::function<SDL_Rect()>& place) {
        std::string faults;
        present_until([&] {
            shown = grab_screen();
            faults = picture_faults(place());
            return faults.empty();
        });
        return faults;
    }
    // The window's place on the screen as SDL knows it now.
    static SDL_Rect window_place() {
        SDL_Rect r = {};
        SDL_GetWindowPosition(host_sdl_window(), &r.x, &r.y);
        SDL_GetWindowSize(host_sdl_window(), &r.w, &r.h);
        return r;
    }
    temp_dir scratch{"quorvel-host"};
    std::string dir = scratch.path();
    bool started = false;
    bool quit_asked = false;     // a frame returned false: the user asked to quit
    SDL_Rect screen = {};        // the display's bounds, once started
    std::vector<uint8_t> shown;  // the screen as last grabbed
    uint32_t frame[HOST_FRAME_PIXELS];
    uint8_t inputs[10] = {};
};

TEST_F(X11Window, ScaledWindowShowsThePictureAndStretchesWhenResized) {
    start(2, 0);
    EXPECT_TRUE(host_frame(nullptr, inputs));  // frame 0: nothing presented, no trace
    std::string trace = present(6);
    EXPECT_EQ(trace, "[window] output 640x448 dst 0,0 640x448 fullscreen=0\n");
    SDL_Rect place = window_place();
    ASSERT_EQ(place.w, 640);
    ASSERT_EQ(place.h, 448);
    EXPECT_EQ(wait_for_picture(window_place), "");

    // Any shape the user gives the window: the picture fills it.
    SDL_SetWindowSize(host_sdl_window(), 500, 300);
    EXPECT_EQ(wait_for_picture([] { return SDL_Rect{window_place().x, window_place().y, 500, 300}; }), "");
    place = window_place();
    EXPECT_EQ(place.w, 500);
    EXPECT_EQ(place.h, 300);
}

TEST_F(X11Window, FullscreenIsLetterboxedFourThirds) {
    start(1, 1);
    std::string trace = present(8);
    SDL_Rect expected = host_letterbox_rect(screen.w, screen.h, 1);
    char line[128];
    snprintf(line, sizeof line, "[window] output %dx%d dst %d,%d %dx%d fullscreen=1\n", screen.w, screen.h, expected.x,
             expected.y, expected.w, expected.h);
    EXPECT_EQ(trace, line);
    EXPECT_EQ(wait_for_picture([&] { return expected; }), "");
    // Black bars outside the 4:3 rectangle.
    if (expected.y > 1) {
        EXPECT_EQ(pixel_at(screen.w / 2, expected.y / 2), 0xFF000000u);
    }
    if (expected.x > 1) {
        EXPECT_EQ(pixel_at(expected.x / 2, screen.h / 2), 0xFF000000u);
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
        // The window manager gives the window its size back in its own time.
        SDL_Rect place = {};
        present_until([&] {
            place = window_place();
            return place.w == c.scale * 320 && place.h == c.scale * 224;
        });
        EXPECT_EQ(place.w, c.scale * 320);
        EXPECT_EQ(place.h, c.scale * 224);
        host_shutdown();
        started = false;
    }
}

// Real key presses through the X server (XTest, by xdotool) into the record.
TEST_F(X11Window, KeyboardFillsTheRecordAndEscapeQuits) {
    if (run_program({"xdotool", "version"}, dir).status != 0) GTEST_SKIP() << "xdotool is not installed";
    start(1, 0);
    present(3);
    // The program's own window, by its id: a search by title could find
    // another window of the same name.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(host_sdl_window(), &info)) << SDL_GetError();
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
    std::string window_id = std::to_string(info.info.x11.window);
    run_result focus = run_program({"xdotool", "windowactivate", "--sync", window_id}, dir);
    ASSERT_TRUE(exited_zero(focus)) << focus.err;
    ASSERT_TRUE(present_until([] { return SDL_GetKeyboardFocus() == host_sdl_window(); }))
        << "the window never had the keyboard focus";

    struct key_case {
        const char* key;
        int byte;
        uint8_t value;
    };
    const key_case cases[] = {{"Up", 0, 0x01}, {"z", 0, 0x10}, {"v", 0, 0x80}, {"1", 2, 1}, {"5", 6, 1}, {"F2", 9, 1}};
    for (const key_case& c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(exited_zero(run_program({"xdotool", "keydown", c.key}, dir)));
        EXPECT_TRUE(present_until([&] { return inputs[c.byte] == c.value; }));
        for (int byte = 0; byte < 10; byte++) EXPECT_EQ(inputs[byte], byte == c.byte ? c.value : 0) << byte;
        ASSERT_TRUE(exited_zero(run_program({"xdotool", "keyup", c.key}, dir)));
        EXPECT_TRUE(present_until([&] { return inputs[c.byte] == 0; }));
    }
    EXPECT_FALSE(quit_asked);

    ASSERT_TRUE(exited_zero(run_program({"xdotool", "key", "Escape"}, dir)));
    EXPECT_TRUE(present_until([&] { return quit_asked; }));
}

}  // namespace
