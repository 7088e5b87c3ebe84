// Whole runs of the program on the execution core's test games: interrupts and
// STOP, the watchdog reset, native routines with verification, the miss list
// file and the summary. The games show what they saw through the backdrop
// colour, read back from PNG screenshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "support/test_support.h"

using test_support::read_text;
using test_support::run_result;

namespace {

const std::string BINARY_DIR = QUORVEL_BINARY_DIR;

class ExecEndToEnd : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(scratch.path().empty()); }

    std::string file(const std::string& name) const { return scratch.file(name); }

    // Runs a program of the build directory headless on one of the test
    // games, with extra environment entries but none of our VK_* switches;
    // standard error is kept.
    run_result run(const std::string& program, const std::string& romset, std::vector<std::string> args,
                   const std::vector<std::string>& extra_env = {}) {
        args.insert(args.begin(), {BINARY_DIR + "/" + program, "--rom-path", BINARY_DIR + "/roms/" + romset,
                                   "--headless", "--mute"});
        return test_support::run_program(args, {.extra_env = extra_env, .drop_vk_env = true});
    }

    // The top-left pixel of a screenshot as 0xRRGGBB, or -1 when the file is
    // not a PNG of stored (uncompressed) deflate blocks with unfiltered rows.
    static int64_t top_left_pixel(const std::string& path) {
        std::string png = read_text(path);
        if (png.size() < 8 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return -1;
        std::string idat;
        for (size_t at = 8; at + 12 <= png.size();) {
            uint32_t length = (uint8_t)png[at] << 24 | (uint8_t)png[at + 1] << 16 | (uint8_t)png[at + 2] << 8 |
                              (uint8_t)png[at + 3];
            if (png.compare(at + 4, 4, "IDAT") == 0) idat += png.substr(at + 8, length);
            at += 12 + length;
        }
        // zlib header, then the first stored block: header byte, LEN, NLEN.
        if (idat.size() < 2 + 5 + 4 || ((uint8_t)idat[2] & 6) != 0) return -1;
        size_t row = 2 + 5;
        if (idat[row] != 0) return -1;  // filter type of the first row
        return (uint8_t)idat[row + 1] << 16 | (uint8_t)idat[row + 2] << 8 | (uint8_t)idat[row + 3];
    }

    static std::string summary_line(const std::string& err) {
        std::smatch match;
        std::regex line("\\[exec\\] native blocks [^\n]*\n");
        return std::regex_search(err, match, line) ? match.str() : "";
    }

    static uint64_t number_after(const std::string& err, const std::string& prefix) {
        size_t at = err.find(prefix);
        return at == std::string::npos ? 0 : strtoull(err.c_str() + at + prefix.size(), nullptr, 10);
    }

    test_support::temp_dir scratch{"quorvel-exec"};
};

constexpr int64_t BLACK = 0x000000;
constexpr int64_t WHITE = 0xFFFFFF;
constexpr int64_t RED = 0xFF0404;

TEST_F(ExecEndToEnd, VerticalBlanksWakeTheGameFromStop) {
    run_result r = run("quorvel", "exec_irq",
                       {"--frames", "6", "--screenshot", "4:" + file("f4.png"), "--screenshot", "5:" + file("f5.png")});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // Frame j is drawn after j vertical blanks: the fifth turns it white.
    EXPECT_EQ(top_left_pixel(file("f4.png")), BLACK);
    EXPECT_EQ(top_left_pixel(file("f5.png")), WHITE);
    EXPECT_NE(r.err.find(" recompiled entry points, interpreter only\n"), std::string::npos) << r.err;
    EXPECT_EQ(summary_line(r.err),
              "[exec] native blocks 0, native instructions 0, interpreted instructions 0 (0.00% native), "
              "0 uncovered entry points\n");
}

TEST_F(ExecEndToEnd, WatchdogResetsAGameThatNeverKicks) {
    run_result r = run("quorvel", "exec_watchdog",
                       {"--frames", "9", "--screenshot", "7:" + file("f7.png"), "--screenshot", "8:" + file("f8.png")});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The first reset comes in the last scanline of frame 7.
    EXPECT_EQ(top_left_pixel(file("f7.png")), RED);
    EXPECT_EQ(top_left_pixel(file("f8.png")), WHITE);
}

TEST_F(ExecEndToEnd, NativeRoutinesPassVerificationAndMissesAreMerged) {
    std::ofstream(file("misses.txt")) << "0x00ab12\n000600\n";
    std::vector<std::string> args = {"--frames",     "6", "--screenshot", "4:" + file("f4.png"),
                                     "--screenshot", "5:" + file("f5.png")};
    run_result plain = run("quorvel_exec_native", "exec_native", args);
    ASSERT_EQ(plain.exit_code, 0) << plain.err;
    EXPECT_EQ(top_left_pixel(file("f4.png")), BLACK);
    EXPECT_EQ(top_left_pixel(file("f5.png")), WHITE);
    EXPECT_GT(number_after(plain.err, "[exec] native blocks "), 5u);
    EXPECT_EQ(plain.err.find("[verify]"), std::string::npos);
    EXPECT_EQ(plain.err.find("[profile]"), std::string::npos);

    args.insert(args.end(), {"--verify", "--dump-misses", file("misses.txt")});
    run_result verified = run("quorvel_exec_native", "exec_native", args, {"VK_PROFILE=1"});
    ASSERT_EQ(verified.exit_code, 0) << verified.err;
    EXPECT_EQ(top_left_pixel(file("f5.png")), WHITE);
    // Verification leaves no trace: the same work is done natively.
    EXPECT_EQ(summary_line(verified.err), summary_line(plain.err));
    std::smatch match;
    ASSERT_TRUE(std::regex_search(verified.err, match, std::regex("\\[verify\\] (\\d+) blocks checked, 0 mismatches\n")))
        << verified.err;
    EXPECT_EQ(std::stoull(match[1]), number_after(plain.err, "[exec] native blocks "));
    EXPECT_NE(verified.err.find("[profile] "), std::string::npos);

    // Where interpretation began: the system ROM's reset code, the game's
    // entry and its start-up code; never the addresses with routines ($600
    // stays listed only because the file held it already).
    std::string misses = read_text(file("misses.txt"));
    for (const char* listed : {"000122\n", "C00400\n", "00AB12\n", "000600\n"}) {
        EXPECT_NE(misses.find(listed), std::string::npos) << listed << misses;
    }
    EXPECT_EQ(misses.find("000700\n"), std::string::npos) << misses;
    std::regex new_entries("\\[exec\\] (\\d+) new entry points");
    ASSERT_TRUE(std::regex_search(verified.err, match, new_entries)) << verified.err;
    uint64_t found = std::stoull(match[1]);
    size_t lines = (size_t)std::count(misses.begin(), misses.end(), '\n');
    ASSERT_TRUE(std::regex_search(verified.err, match, std::regex("(\\d+) uncovered entry points\n")));
    EXPECT_EQ(std::stoull(match[1]), found);
    EXPECT_NE(verified.err.find("[exec] " + std::to_string(found) + " new entry points; " + file("misses.txt") +
                                " now lists " + std::to_string(lines) + "\n"),
              std::string::npos)
        << verified.err;
    EXPECT_EQ(lines, found + 2);  // the two lines already in the file
}

TEST_F(ExecEndToEnd, InterpOptionRunsEverythingInTheInterpreter) {
    run_result r = run("quorvel_exec_native", "exec_native",
                       {"--interp", "--frames", "6", "--screenshot", "5:" + file("f5.png"), "--dump-misses",
                        file("misses.txt")});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(top_left_pixel(file("f5.png")), WHITE);
    EXPECT_NE(r.err.find("[quorvel] bwbrawl3: 2 recompiled entry points, interpreter only\n"), std::string::npos)
        << r.err;
    EXPECT_EQ(summary_line(r.err),
              "[exec] native blocks 0, native instructions 0, interpreted instructions 0 (0.00% native), "
              "0 uncovered entry points\n");
    EXPECT_EQ(read_text(file("misses.txt")), "");
}

}  // namespace
