// The demo set as the build translates it, with its own miss list: the first
// 3,000 frames of the scripted run that made the list (title, coins, a game of
// two players, test mode) run native but for the instructions that must be
// interpreted, and every native block agrees with the interpreter.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "support/test_support.h"

namespace {

constexpr int FRAMES = 3000;
// All that these frames interpret is the STOP of the game's wait for the
// vertical blank, once for each of the sky's sixteen timer interrupts a frame
// that wakes it, and the code of bank 1 (interpreted while it is selected):
// about 2.3 per cent. A routine or entry point missing from the translation
// costs far more.
constexpr double LEAST_NATIVE_PERCENT = 97.5;

TEST(DemoNativeShare, TheScriptedRunIsNativeAndVerified) {
    test_support::run_result r = test_support::run_program(
        {QUORVEL_PROGRAM, "--rom-path", QUORVEL_BINARY_DIR "/roms/demo", "--headless", "--mute", "--frames",
         std::to_string(FRAMES), "--input", QUORVEL_SOURCE_DIR "/demo/demo/miss_session.txt", "--verify"},
        {.extra_env = {"VK_RTC=2024-02-29 13:45:07"}, .drop_vk_env = true});
    ASSERT_EQ(r.exit_code, 0) << r.err;

    std::smatch verified;
    ASSERT_TRUE(std::regex_search(r.err, verified, std::regex("\\[verify\\] (\\d+) blocks checked, (\\d+) mismatches")))
        << r.err;
    EXPECT_GT(std::stoull(verified[1]), 0u);
    EXPECT_EQ(verified[2], "0") << r.err;

    std::smatch summary;
    ASSERT_TRUE(std::regex_search(r.err, summary, std::regex("\\(([0-9.]+)% native\\)"))) << r.err;
    EXPECT_GE(std::strtod(summary[1].str().c_str(), nullptr), LEAST_NATIVE_PERCENT) << summary[0];
}

// `make run` as built: nothing is left to the interpreter but the STOPs that
// a routine may not perform, so the only uncovered entry points are theirs.
TEST(DemoNativeShare, AsBuiltOnlyTheStopsAreInterpreted) {
    test_support::run_result r = test_support::run_program(
        {QUORVEL_PROGRAM, "--rom-path", QUORVEL_BINARY_DIR "/roms/demo", "--headless", "--mute", "--frames",
         std::to_string(FRAMES)},
        {.extra_env = {"VK_PROFILE=1"}, .drop_vk_env = true});
    ASSERT_EQ(r.exit_code, 0) << r.err;

    std::regex profile_line("\\[profile\\] +\\d+ interpreted from \\$([0-9A-F]{6})  (.*)");
    int stops = 0;
    for (std::sregex_iterator it(r.err.begin(), r.err.end(), profile_line), end; it != end; ++it) {
        EXPECT_TRUE((*it)[2].str().starts_with("stop ")) << it->str();
        stops++;
    }
    EXPECT_GT(stops, 0) << r.err;

    std::smatch summary;
    ASSERT_TRUE(std::regex_search(r.err, summary, std::regex("(\\d+) uncovered entry points"))) << r.err;
    EXPECT_EQ(std::stoi(summary[1]), stops) << summary[0];
}

}  // namespace
