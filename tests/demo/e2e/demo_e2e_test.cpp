// The demo set run headless with the scripted session in session.txt and the
// clock fixed by VK_RTC. The screenshots and the WAV file, decoded by ffmpeg,
// must show and hold what the demo does: the boot screen in the system font,
// the title, a sprite that moves and turns with the input, a second player
// joining, the score, the high score kept in backup RAM, test mode with both
// program banks, the raster-timer sky, the chime, the tune's FM lead and the
// sample effects. The session runs twice: in the interpreter, the reference,
// and in the default mode with verification, which must report no mismatch
// and show the same.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "support/test_support.h"

using test_support::read_file;

namespace {

constexpr int WIDTH = 320;
constexpr int HEIGHT = 224;
constexpr int FRAMES = 4090;
constexpr const char* CLOCK = "2024-02-29 13:45:07";
constexpr const char* CLOCK_SHOWN = "THU 2024-02-29 13:45:07";
const std::string ROMS = QUORVEL_BINARY_DIR "/roms/demo";
const std::string WORK = QUORVEL_BINARY_DIR "/demo_e2e";

// Sound timing: 68000 cycles per frame, the vertical blank's cycle in its
// frame, and the chip's sample rate.
constexpr double CPU_CLOCK = 12000000.0;
constexpr double CYCLES_PER_FRAME = 202752.0;
constexpr double VBLANK_CYCLE = 240 * 768 + 574;
constexpr double SAMPLE_RATE = 4000000.0 / 72.0;

// Frames at which the programs act (they send sound commands right after the
// vertical blank of the frame). The boot screen's chime and its length come
// from demo/demo/sys.s, the rest from session.txt.
constexpr int FIRST_CHIME_FRAME = 18;
constexpr int TUNE_START_FRAME = 107;
constexpr int TEST_MODE_FRAME = 4000;
constexpr int COIN_EFFECT_FRAME = 4025;
constexpr int START_EFFECT_FRAME = 4060;
// A step of the tune: two periods of the sound program's timer B, (256 - 39)
// x 1,152 T-states each at 4 MHz (demo/demo/m1.s).
constexpr double TUNE_STEP_SECONDS = 2.0 * 217 * 1152 / 4000000.0;

// Tools (mkdir, ffmpeg) found through PATH, their messages left out.
const test_support::run_options QUIET_TOOL = {.search_path = true, .err = test_support::stream_to::null_device};

// --- pictures ---

struct rgb {
    uint8_t r, g, b;
    bool operator==(const rgb& other) const { return r == other.r && g == other.g && b == other.b; }
};

std::ostream& operator<<(std::ostream& out, const rgb& colour) {
    return out << "(" << (int)colour.r << ", " << (int)colour.g << ", " << (int)colour.b << ")";
}

// A palette word as the screen shows it: 6-bit components, whose lowest bit
// is the inverted dark bit, scaled to 8 bits.
rgb colour_of(uint16_t word) {
    int dark = (word >> 15) & 1 ? 0 : 1;
    int r = ((word >> 8) & 0xF) << 2 | ((word >> 14) & 1) << 1 | dark;
    int g = ((word >> 4) & 0xF) << 2 | ((word >> 13) & 1) << 1 | dark;
    int b = (word & 0xF) << 2 | ((word >> 12) & 1) << 1 | dark;
    return {(uint8_t)(r * 255 / 63), (uint8_t)(g * 255 / 63), (uint8_t)(b * 255 / 63)};
}

// Palette words of the programs (demo/demo/sys.s and p1.s).
const rgb YELLOW = colour_of(0x7FF0);
const rgb GREEN = colour_of(0x70F0);
const rgb WHITE = colour_of(0x7FFF);
const rgb CYAN = colour_of(0x70FF);
const rgb RED_TEXT = colour_of(0x7F44);
const rgb SHADOW = colour_of(0x8000);
const rgb BAR_BLUE = colour_of(0x700F);
const rgb P1_BODY = colour_of(0x815C);
const rgb P2_BODY = colour_of(0x8C22);
const rgb EYE = colour_of(0x8004);
// The first row of the body colour, counted from the sprite's top (tiles.txt).
constexpr int BODY_TOP = 2;
const rgb LOGO_OUTLINE = colour_of(0x8201);
const uint16_t SKY[16] = {0xB003, 0xE004, 0xC015, 0xB115, 0x9126, 0xE127, 0xC138, 0xD138,
                          0xB239, 0x924A, 0xD459, 0xF658, 0xE868, 0xAB77, 0x8D86, 0x9F95};

struct picture {
    std::vector<uint8_t> rgb24;
    bool complete() const { return rgb24.size() == (size_t)WIDTH * HEIGHT * 3; }
    rgb at(int x, int y) const {
        const uint8_t* p = &rgb24[(y * WIDTH + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

// The box of the pixels of one colour inside a region; empty when none.
struct box {
    int left = WIDTH, top = HEIGHT, right = -1, bottom = -1, count = 0;
    long sum_x = 0;
    bool empty() const { return count == 0; }
    double centre_x() const { return (double)sum_x / count; }
};

box find_colour(const picture& p, rgb colour, int top = 0, int bottom = HEIGHT - 1) {
    box found;
    for (int y = top; y <= bottom; y++)
        for (int x = 0; x < WIDTH; x++)
            if (p.at(x, y) == colour) {
                found.left = std::min(found.left, x);
                found.right = std::max(found.right, x);
                found.top = std::min(found.top, y);
                found.bottom = std::max(found.bottom, y);
                found.count++;
                found.sum_x += x;
            }
    return found;
}

// Fix tiles from a fix ROM file: 32 bytes a tile; pixel (x, y) is a nibble of
// byte B(x / 2) + y, B = 16, 24, 0, 8, the low nibble for even x.
struct font {
    std::vector<uint8_t> rom;
    int pixel(int tile, int x, int y) const {
        static const int column_pair_offset[4] = {16, 24, 0, 8};
        size_t at = (size_t)tile * 32 + column_pair_offset[x / 2] + y;
        if (at >= rom.size()) return 0;
        return x % 2 ? rom[at] >> 4 : rom[at] & 0xF;
    }
};

// Checks text on the fix layer at screen column and row: every pixel of a
// glyph's colour 1 is the text colour, every pixel of its colour 2 the
// shadow, and no transparent pixel shows the text colour. Returns the count of
// wrong pixels (0 when the text is there).
int wrong_text_pixels(const picture& p, const font& glyphs, int column, int row, const std::string& text, rgb colour) {
    int wrong = 0;
    for (size_t i = 0; i < text.size(); i++)
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++) {
                int px = 8 * (column + (int)i) + x, py = 8 * row + y;
                if (px >= WIDTH) return wrong + 1;
                int c = glyphs.pixel((unsigned char)text[i], x, y);
                rgb shown = p.at(px, py);
                if ((c == 1 && !(shown == colour)) || (c == 2 && !(shown == SHADOW)) || (c == 0 && shown == colour))
                    wrong++;
            }
    return wrong;
}

// --- sound ---

double seconds_of_frame(int frame) { return (frame * CYCLES_PER_FRAME + VBLANK_CYCLE) / CPU_CLOCK; }

// Strength of one frequency in the left channel between two times (Goertzel),
// as an amplitude.
double tone(const std::vector<int16_t>& left, double frequency, double from, double to) {
    size_t first = (size_t)(from * SAMPLE_RATE), last = (size_t)(to * SAMPLE_RATE);
    if (last > left.size() || first >= last) return -1.0;
    double k = 2.0 * std::cos(2.0 * M_PI * frequency / SAMPLE_RATE), s1 = 0, s2 = 0;
    for (size_t i = first; i < last; i++) {
        double s0 = left[i] + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    double power = s1 * s1 + s2 * s2 - k * s1 * s2;
    return std::sqrt(std::max(power, 0.0)) / (double)(last - first);
}

double rms(const std::vector<int16_t>& left, double from, double to) {
    size_t first = (size_t)(from * SAMPLE_RATE), last = (size_t)(to * SAMPLE_RATE);
    if (last > left.size() || first >= last) return -1.0;
    double sum = 0;
    for (size_t i = first; i < last; i++) sum += (double)left[i] * left[i];
    return std::sqrt(sum / (double)(last - first));
}

// --- the runs ---

// Screenshots taken, by frame.
const int SHOTS[] = {60, 130, 194, 221, 261, 277, 314, 335, 3800, 3990, 4080};

struct run_result {
    int status = -1;
    std::string errors;
    std::map<int, picture> shots;
    std::vector<int16_t> left;
};

run_result run_session(const std::string& name, const std::vector<std::string>& options, bool with_wav) {
    run_result result;
    std::string directory = WORK + "/" + name;
    test_support::run_program({"mkdir", "-p", directory}, QUIET_TOOL);
    std::vector<std::string> arguments = {QUORVEL_PROGRAM, "--headless", "--frames", std::to_string(FRAMES),
                                          "--rom-path", ROMS, "--input",
                                          QUORVEL_SOURCE_DIR "/tests/demo/e2e/session.txt"};
    for (int frame : SHOTS) {
        std::string png = directory + "/frame" + std::to_string(frame) + ".png";
        std::remove(png.c_str());
        arguments.push_back("--screenshot");
        arguments.push_back(std::to_string(frame) + ":" + png);
    }
    std::string wav = directory + "/session.wav";
    if (with_wav) {
        std::remove(wav.c_str());
        arguments.push_back("--wav");
        arguments.push_back(wav);
    }
    arguments.insert(arguments.end(), options.begin(), options.end());
    // Its standard error stays beside the pictures, in child.err.
    test_support::run_result run =
        test_support::run_program(arguments, {.extra_env = {std::string("VK_RTC=") + CLOCK}, .capture_dir = directory});
    result.status = run.exit_code;
    result.errors = run.err;
    for (int frame : SHOTS) {
        std::string png = directory + "/frame" + std::to_string(frame) + ".png";
        std::string raw = directory + "/frame" + std::to_string(frame) + ".rgb";
        result.shots[frame].rgb24 = test_support::decode_png_rgb(png, raw);
    }
    if (with_wav) {
        std::string pcm = directory + "/session.pcm";
        std::remove(pcm.c_str());
        test_support::run_program(
            {"ffmpeg", "-v", "error", "-y", "-i", wav, "-f", "s16le", "-acodec", "pcm_s16le", "-ac", "2", pcm},
            QUIET_TOOL);
        std::vector<uint8_t> bytes = read_file(pcm);
        for (size_t i = 0; i + 3 < bytes.size(); i += 4)
            result.left.push_back((int16_t)(uint16_t)(bytes[i] | bytes[i + 1] << 8));
    }
    return result;
}

class DemoSet : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        system_font.rom = read_file(ROMS + "/sysglyph.bin");
        game_font.rom = read_file(ROMS + "/417-s1.s1");
        runs["interpreter"] = run_session("interpreter", {"--interp"}, true);
        runs["verified"] = run_session("verified", {"--verify"}, false);
    }
    static font system_font, game_font;
    static std::map<std::string, run_result> runs;
};
font DemoSet::system_font;
font DemoSet::game_font;
std::map<std::string, run_result> DemoSet::runs;

TEST_F(DemoSet, RunsEndCleanlyWithoutVerificationMismatches) {
    ASSERT_FALSE(system_font.rom.empty());
    ASSERT_FALSE(game_font.rom.empty());
    for (const auto& [name, run] : runs) {
        EXPECT_EQ(run.status, 0) << name << ":\n" << run.errors;
        EXPECT_EQ(run.errors.find("MISMATCH"), std::string::npos) << name << ":\n" << run.errors;
        EXPECT_EQ(run.errors.find("error"), std::string::npos) << name << ":\n" << run.errors;
        for (const auto& [frame, shot] : run.shots) EXPECT_TRUE(shot.complete()) << name << ", frame " << frame;
    }
    const std::string& verified = runs.at("verified").errors;
    EXPECT_NE(verified.find("[verify] "), std::string::npos) << verified;
    EXPECT_NE(verified.find(" blocks checked, 0 mismatches\n"), std::string::npos) << verified;
}

// The system ROM's boot screen: its lines in the system font, the checks
// passed, and the clock read through the serial protocol.
TEST_F(DemoSet, BootScreenUsesTheSystemFontAndShowsTheClock) {
    for (const auto& [name, run] : runs) {
        const picture& boot = run.shots.at(60);
        ASSERT_TRUE(boot.complete()) << name;
        EXPECT_EQ(wrong_text_pixels(boot, system_font, 8, 3, "VARAKON DEMO SYSTEM  E2", YELLOW), 0) << name;
        EXPECT_EQ(wrong_text_pixels(boot, system_font, 4, 8, "WORK RAM", WHITE), 0) << name;
        for (int row : {8, 10, 12}) EXPECT_EQ(wrong_text_pixels(boot, system_font, 20, row, "OK", GREEN), 0) << name << ", row " << row;
        EXPECT_EQ(wrong_text_pixels(boot, system_font, 12, 14, CLOCK_SHOWN, YELLOW), 0) << name;
    }
}

// The title: its text in the game's font, the clock, the logo, and the sky's
// bands from the raster timer (away from the band edges).
TEST_F(DemoSet, TitleShowsTextLogoClockAndSky) {
    for (const auto& [name, run] : runs) {
        const picture& title = run.shots.at(130);
        ASSERT_TRUE(title.complete()) << name;
        EXPECT_EQ(wrong_text_pixels(title, game_font, 14, 15, " INSERT COIN ", YELLOW), 0) << name;
        EXPECT_EQ(wrong_text_pixels(title, game_font, 5, 9, "A DEMO FOR THE VARAKON SYSTEM", CYAN), 0) << name;
        EXPECT_EQ(wrong_text_pixels(title, game_font, 11, 12, "HI-SCORE 000000", WHITE), 0) << name;
        EXPECT_EQ(wrong_text_pixels(title, game_font, 8, 27, CLOCK_SHOWN, CYAN), 0) << name;
        box logo = find_colour(title, LOGO_OUTLINE, 0, 80);
        EXPECT_GT(logo.count, 500) << name;
        EXPECT_GT(logo.right - logo.left, 150) << name;
        for (int row : {6, 90, 174}) EXPECT_EQ(title.at(2, row), colour_of(SKY[(row - 1) / 12])) << name << ", row " << row;
    }
}

// Player 1 walks 2 pixels a frame for the 26 frames that right is held, then
// turns to the left (the chained columns swap and flip, the visor with them).
// Player 2 joins with start 2 and walks left for 16 frames.
TEST_F(DemoSet, PlayersMoveAndTurnWithTheInput) {
    for (const auto& [name, run] : runs) {
        box before = find_colour(run.shots.at(194), P1_BODY);
        box after = find_colour(run.shots.at(221), P1_BODY);
        ASSERT_FALSE(before.empty()) << name;
        ASSERT_FALSE(after.empty()) << name;
        EXPECT_EQ(after.left - before.left, 52) << name;
        EXPECT_EQ(after.top, before.top) << name;
        EXPECT_EQ(before.top, 160 + BODY_TOP) << name;

        box body_right = find_colour(run.shots.at(261), P1_BODY);
        box eye_right = find_colour(run.shots.at(261), EYE, body_right.top, body_right.bottom);
        box body_left = find_colour(run.shots.at(277), P1_BODY);
        box eye_left = find_colour(run.shots.at(277), EYE, body_left.top, body_left.bottom);
        ASSERT_FALSE(eye_right.empty() || eye_left.empty()) << name;
        EXPECT_GT(eye_right.centre_x(), (body_right.left + body_right.right) / 2.0 + 4) << name;
        EXPECT_LT(eye_left.centre_x(), (body_left.left + body_left.right) / 2.0 - 4) << name;
        EXPECT_EQ(body_right.top, 98 + BODY_TOP) << name;
        // Facing left the picture is the mirror image: the body's left edge
        // at x + a facing right is its right edge at x + 31 - a.
        int a = before.left - 80;
        EXPECT_EQ(body_right.left, 132 + a) << name;
        EXPECT_EQ(body_left.right, 110 + 31 - a) << name;  // 11 frames of left

        EXPECT_TRUE(find_colour(run.shots.at(261), P2_BODY).empty()) << name;
        box joined = find_colour(run.shots.at(314), P2_BODY);
        box walked = find_colour(run.shots.at(335), P2_BODY);
        ASSERT_FALSE(joined.empty() || walked.empty()) << name;
        EXPECT_EQ(joined.left - walked.left, 32) << name;
    }
}

// The gem taken on the way up scores 10; at the end of the round the score
// beats the kept high score of 0, which the title then shows. Coins, starts
// and the service button move the credits.
TEST_F(DemoSet, ScoreAndHighScore) {
    for (const auto& [name, run] : runs) {
        EXPECT_EQ(wrong_text_pixels(run.shots.at(221), game_font, 1, 0, "1P", YELLOW), 0) << name;
        EXPECT_EQ(wrong_text_pixels(run.shots.at(221), game_font, 4, 0, "000000", WHITE), 0) << name;
        EXPECT_EQ(wrong_text_pixels(run.shots.at(261), game_font, 4, 0, "000010", WHITE), 0) << name;
        EXPECT_EQ(wrong_text_pixels(run.shots.at(3800), game_font, 15, 10, "GAME OVER", RED_TEXT), 0) << name;
        EXPECT_EQ(wrong_text_pixels(run.shots.at(3800), game_font, 13, 12, "A NEW RECORD!", YELLOW), 0) << name;
        // Credits: two coins, two starts, then the service button's credit.
        EXPECT_EQ(wrong_text_pixels(run.shots.at(335), game_font, 30, 25, "CREDITS 0", WHITE), 0) << name;
        EXPECT_EQ(wrong_text_pixels(run.shots.at(3800), game_font, 30, 25, "CREDITS 1", WHITE), 0) << name;
        EXPECT_EQ(wrong_text_pixels(run.shots.at(3990), game_font, 11, 12, "HI-SCORE 000010", WHITE), 0) << name;
    }
}

// Test mode: its title, both program banks answering through the bank
// register, and the colour bars that bank 1's code draws.
TEST_F(DemoSet, TestModeChecksBothBanks) {
    for (const auto& [name, run] : runs) {
        const picture& test = run.shots.at(4080);
        ASSERT_TRUE(test.complete()) << name;
        EXPECT_EQ(wrong_text_pixels(test, game_font, 15, 1, "TEST MODE", YELLOW), 0) << name;
        EXPECT_EQ(wrong_text_pixels(test, game_font, 11, 14, "OK", CYAN), 0) << name;
        EXPECT_EQ(wrong_text_pixels(test, game_font, 24, 14, "OK", CYAN), 0) << name;
        EXPECT_EQ(test.at(8 * 16 + 3, 8 * 22 + 3), RED_TEXT) << name;  // bar 3
        EXPECT_EQ(test.at(8 * 24 + 3, 8 * 23 + 3), BAR_BLUE) << name;  // bar 5
    }
}

// The chime of the boot screen and the tune's lead: in the window of each of
// the first three notes (E5, G5, C6) that note is far stronger than the other
// two. While the lead holds C6 (steps 4-7), the SSG arpeggio plays the pad's
// E4 an octave up on the even steps and the softer G5 on the odd ones.
// The drum loop is a sample: its kicks are checked by their steps. No part
// of the run clips.
TEST_F(DemoSet, WavHoldsTheChimeAndTheTune) {
    const std::vector<int16_t>& left = runs.at("interpreter").left;
    ASSERT_GT(left.size(), (size_t)(seconds_of_frame(FRAMES - 10) * SAMPLE_RATE));
    double chime = seconds_of_frame(FIRST_CHIME_FRAME);
    EXPECT_GT(tone(left, 523.25, chime + 0.01, chime + 0.12), 1000.0);
    EXPECT_LT(rms(left, chime - 0.15, chime - 0.01), 50.0);

    const double notes[3] = {659.26, 783.99, 1046.5};
    const double windows[3][2] = {{0.03, 0.22}, {0.28, 0.47}, {0.55, 0.95}};
    double start = seconds_of_frame(TUNE_START_FRAME);
    for (int n = 0; n < 3; n++) {
        double wanted = tone(left, notes[n], start + windows[n][0], start + windows[n][1]);
        EXPECT_GT(wanted, 500.0) << "note " << n;
        for (int other = 0; other < 3; other++) {
            if (other == n) continue;
            EXPECT_GT(wanted, 5.0 * tone(left, notes[other], start + windows[n][0], start + windows[n][1]))
                << "note " << n << " against note " << other;
        }
    }
    for (int step : {4, 6}) {
        double even = start + step * TUNE_STEP_SECONDS, odd = even + TUNE_STEP_SECONDS;
        double arpeggio = tone(left, notes[0], even + 0.01, odd - 0.01);
        EXPECT_GT(arpeggio, 2.0 * tone(left, notes[0], odd + 0.01, odd + TUNE_STEP_SECONDS - 0.01)) << "step " << step;
    }
    // The ADPCM-B drum loop kicks on steps 6 and 10 of each bar (its low
    // thump, about 60 Hz), not on steps 7 and 11.
    for (int step : {6, 10}) {
        double kick = start + step * TUNE_STEP_SECONDS, after = kick + TUNE_STEP_SECONDS;
        EXPECT_GT(tone(left, 60.0, kick, kick + 0.12), 2.5 * tone(left, 60.0, after, after + 0.12)) << "step " << step;
    }
    // Nothing in the mix reaches the ends of the 16-bit range.
    size_t clipped = 0;
    for (int16_t sample : left) clipped += sample == INT16_MAX || sample == INT16_MIN;
    EXPECT_EQ(clipped, 0u);
}

// Test mode stops the tune; the sound test's effects then play alone: the
// coin (E6, then E7) and the start sweep, each in its frames and silence
// between.
TEST_F(DemoSet, WavHoldsTheEffectsAlone) {
    const std::vector<int16_t>& left = runs.at("interpreter").left;
    ASSERT_GT(left.size(), (size_t)(seconds_of_frame(FRAMES - 10) * SAMPLE_RATE));
    double quiet_from = seconds_of_frame(TEST_MODE_FRAME + 15);
    double coin = seconds_of_frame(COIN_EFFECT_FRAME);
    double sweep = seconds_of_frame(START_EFFECT_FRAME);
    EXPECT_LT(rms(left, quiet_from, coin), 100.0);
    EXPECT_GT(rms(left, coin + 0.01, coin + 0.3), 1000.0);
    EXPECT_GT(tone(left, 2637.0, coin + 0.08, coin + 0.2), 600.0);
    EXPECT_GT(tone(left, 1318.5, coin + 0.005, coin + 0.06), 1000.0);
    EXPECT_LT(rms(left, coin + 0.45, sweep), 100.0);
    EXPECT_GT(rms(left, sweep + 0.01, sweep + 0.4), 1000.0);
}

}  // namespace
