// The video test set run headless: its program fills the palette and video
// RAM through the video registers and splits the backdrop with the raster
// timer; the screenshot of frame 2, decoded by ffmpeg, must show each sprite,
// the chain, the shrinks, the wrap, the fix layer and both splits where the
// program put them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

constexpr int WIDTH = 320;
constexpr int HEIGHT = 224;

// The runs' messages go to the test's log.
const test_support::run_options IN_LOG = {.search_path = true, .err = test_support::stream_to::test_log};

struct rgb {
    uint8_t r, g, b;
    bool operator==(const rgb& other) const { return r == other.r && g == other.g && b == other.b; }
};

std::ostream& operator<<(std::ostream& out, const rgb& colour) {
    return out << "(" << (int)colour.r << ", " << (int)colour.g << ", " << (int)colour.b << ")";
}

// The palette words of the test program, converted.
constexpr rgb DARK_BLUE = {0, 0, 129};   // 0x8008, the backdrop until the split
constexpr rgb GREY = {129, 129, 129};    // 0x8888, the backdrop after the second split
constexpr rgb RED = {242, 0, 0};         // 0x8F00, palette 1 colour 1
constexpr rgb GREEN = {0, 242, 0};       // 0x80F0, palette 1 colour 2
constexpr rgb BLUE = {0, 0, 242};        // 0x800F, palette 1 colour 3
constexpr rgb WHITE = {255, 255, 255};   // 0x7FFF, palette 1 colour 4 and palette 3 colour 1
constexpr rgb YELLOW = {242, 242, 0};    // 0x8FF0, palette 2 colour 1
constexpr rgb CYAN = {0, 242, 242};      // 0x80FF, palette 2 colour 2
constexpr rgb BLACK = {0, 0, 0};         // 0x8000, palette 3 colour 2

class VideoSet : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string directory = QUORVEL_BINARY_DIR "/video_e2e";
        test_support::run_program({"mkdir", "-p", directory}, IN_LOG);
        std::string png = directory + "/frame2.png";
        std::string raw = directory + "/frame2.rgb";
        std::remove(png.c_str());
        run_status = test_support::run_program({QUORVEL_PROGRAM, "--headless", "--frames", "3", "--screenshot",
                                                "2:" + png, "--rom-path", QUORVEL_BINARY_DIR "/roms/video"},
                                               IN_LOG)
                         .exit_code;
        picture = test_support::decode_png_rgb(png, raw, &decode_status);
    }
    static rgb at(int x, int y) {
        const uint8_t* p = &picture[(y * WIDTH + x) * 3];
        return {p[0], p[1], p[2]};
    }
    static int run_status, decode_status;
    static std::vector<uint8_t> picture;
};
int VideoSet::run_status = -1;
int VideoSet::decode_status = -1;
std::vector<uint8_t> VideoSet::picture;

TEST_F(VideoSet, ScreenshotShowsTheProgramsPicture) {
    ASSERT_EQ(run_status, 0);
    ASSERT_EQ(decode_status, 0);
    ASSERT_EQ(picture.size(), (size_t)WIDTH * HEIGHT * 3);
    struct pixel_case {
        const char* what;
        int x, y;
        rgb expected;
    };
    const pixel_case cases[] = {
        {"backdrop", 300, 0, DARK_BLUE},
        // Sprite 1 at x 16, y 32 (row 16): quadrants, then a half-transparent tile.
        {"sprite 1 top left", 16, 16, RED},
        {"sprite 1 top right", 31, 23, GREEN},
        {"sprite 1 bottom left", 16, 31, BLUE},
        {"sprite 1 bottom right", 31, 31, WHITE},
        {"sprite 1 second tile", 23, 32, GREEN},
        {"sprite 1 transparent half", 24, 32, DARK_BLUE},
        {"below sprite 1", 16, 48, DARK_BLUE},
        // The chain at x 100, row 48: tile 3 as is, mirrored, shrunk to 8 columns, then tile 1.
        {"chain head", 100, 48, YELLOW},
        {"chain head right half", 115, 48, CYAN},
        {"mirrored sprite", 116, 48, CYAN},
        {"mirrored sprite right", 131, 63, YELLOW},
        {"shrunk sprite left", 135, 48, YELLOW},
        {"shrunk sprite right", 136, 48, CYAN},
        {"after the shrunk sprite", 140, 48, RED},
        {"end of the chain", 155, 63, WHITE},
        {"past the chain", 156, 48, DARK_BLUE},
        {"chain is one tile high", 100, 64, DARK_BLUE},
        // Sprite 6 at x 504: its right half on pixels 0-7 of rows 112-127.
        {"wrapped pixel 0", 0, 112, CYAN},
        {"wrapped pixel 7", 7, 127, CYAN},
        {"after the wrap", 8, 112, DARK_BLUE},
        // Sprite 7 shrunk to one line per slot: slot 0, slot 1, then a blank slot.
        {"shrunk line 0", 200, 48, RED},
        {"shrunk line 1", 200, 49, YELLOW},
        {"shrunk line 2", 200, 50, DARK_BLUE},
        // Fix tile 2 over sprite 1, fix tile 1 at column 10, row 6.
        {"fix transparent over sprite", 16, 16, RED},
        {"fix over sprite", 18, 18, BLACK},
        {"fix over sprite, last", 21, 21, BLACK},
        {"fix transparent corner", 80, 32, DARK_BLUE},
        {"fix tile", 81, 32, WHITE},
        {"fix tile last pixel", 87, 39, WHITE},
        // The raster splits: both fire in scanline 150 (row 134), so row 135
        // shows the second colour; the first is never seen.
        {"last row before the split", 300, 134, DARK_BLUE},
        {"first row after both splits", 300, 135, GREY},
        {"bottom row", 300, 223, GREY},
    };
    for (const pixel_case& c : cases) EXPECT_EQ(at(c.x, c.y), c.expected) << c.what << " at " << c.x << ", " << c.y;
}

}  // namespace
