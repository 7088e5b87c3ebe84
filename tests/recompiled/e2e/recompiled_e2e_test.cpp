// Whole runs of programs linked with the routines of one of our ROM sets
// (quorvel_rec_<set>): verification finds no mismatch, verified runs equal
// native ones, and interpreted runs give the same pictures and sound. Also the loop through
// the miss list, and routines refusing a set they were not made for.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

using test_support::read_text;
using test_support::run_result;

namespace {

const std::string BINARY_DIR = QUORVEL_BINARY_DIR;
constexpr int FRAMES = 20;  // past the first watchdog reset of exec_watchdog

constexpr size_t WAV_HEADER_BYTES = 44;

// Root mean square of the 16-bit samples after the header.
double wav_rms(const std::string& wav) {
    double sum = 0;
    size_t count = 0;
    for (size_t at = WAV_HEADER_BYTES; at + 1 < wav.size(); at += 2, count++) {
        int16_t sample = (int16_t)((uint8_t)wav[at] | (uint8_t)wav[at + 1] << 8);
        sum += (double)sample * sample;
    }
    return count ? std::sqrt(sum / (double)count) : 0.0;
}

std::vector<std::string> set_names() {
    std::vector<std::string> names;
    std::stringstream list(QUORVEL_RECOMPILED_SETS);
    std::string name;
    while (std::getline(list, name, ',')) names.push_back(name);
    return names;
}

class RecompiledEndToEnd : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { ASSERT_FALSE(scratch.path().empty()); }

    std::string file(const std::string& name) const { return scratch.file(name); }

    // Runs a program of the build directory; standard error is kept.
    run_result run(const std::string& program, std::vector<std::string> args) {
        args.insert(args.begin(), BINARY_DIR + "/" + program);
        return test_support::run_program(args);
    }

    // A headless run of the set with a screenshot of two frames and the sound.
    run_result run_set(const std::string& program, const std::string& set, const std::string& tag,
                       std::vector<std::string> extra) {
        std::vector<std::string> args = {"--rom-path", BINARY_DIR + "/roms/" + set, "--headless", "--mute",
                                         "--frames", std::to_string(FRAMES),
                                         "--screenshot", "9:" + file(tag + "9.png"),
                                         "--screenshot", std::to_string(FRAMES - 1) + ":" + file(tag + "last.png"),
                                         "--wav", file(tag + ".wav")};
        args.insert(args.end(), extra.begin(), extra.end());
        return run(program, args);
    }

    test_support::temp_dir scratch{"quorvel-rec"};
};

TEST_P(RecompiledEndToEnd, VerifiedNativeAndInterpretedRunsAgree) {
    const std::string set = GetParam();
    const std::string program = "quorvel_rec_" + set;

    run_result native = run_set(program, set, "native", {});
    ASSERT_EQ(native.exit_code, 0) << native.err;
    EXPECT_EQ(native.err.find("interpreter only"), std::string::npos) << native.err;
    EXPECT_EQ(native.err.find("warning"), std::string::npos) << native.err;

    run_result verified = run_set(program, set, "verified", {"--verify"});
    ASSERT_EQ(verified.exit_code, 0) << verified.err;
    std::smatch match;
    std::regex summary("\\[verify\\] (\\d+) blocks checked, 0 mismatches\n");
    ASSERT_TRUE(std::regex_search(verified.err, match, summary)) << verified.err;
    EXPECT_GT(std::stoull(match[1]), 0u);

    run_result interpreted = run_set(program, set, "interp", {"--interp"});
    ASSERT_EQ(interpreted.exit_code, 0) << interpreted.err;

    // Verification leaves no trace: the verified run is the native run.
    for (const char* suffix : {"9.png", "last.png", ".wav"}) {
        SCOPED_TRACE(suffix);
        std::string native_file = read_text(file(std::string("native") + suffix));
        ASSERT_FALSE(native_file.empty());
        EXPECT_TRUE(read_text(file(std::string("verified") + suffix)) == native_file);
    }
    // The interpreter shows the same pictures. Its sound may be shifted by a
    // few samples: an interrupt raised at the end of a slice is taken after
    // the interpreter's current instruction, but after a routine's next
    // backward branch or exit, so the sound commands of an interrupt handler
    // can reach the sound processor some cycles apart. The sound stays the
    // same: as long, and as loud.
    for (const char* suffix : {"9.png", "last.png"}) {
        SCOPED_TRACE(suffix);
        EXPECT_TRUE(read_text(file(std::string("interp") + suffix)) == read_text(file(std::string("native") + suffix)));
    }
    std::string native_wav = read_text(file("native.wav")), interp_wav = read_text(file("interp.wav"));
    ASSERT_EQ(native_wav.size(), interp_wav.size());
    EXPECT_EQ(native_wav.compare(0, WAV_HEADER_BYTES, interp_wav, 0, WAV_HEADER_BYTES), 0);
    double native_rms = wav_rms(native_wav), interp_rms = wav_rms(interp_wav);
    EXPECT_NEAR(native_rms, interp_rms, 0.02 * interp_rms + 1.0);
}

INSTANTIATE_TEST_SUITE_P(OurRomSets, RecompiledEndToEnd, ::testing::ValuesIn(set_names()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

using RecompiledLoop = RecompiledEndToEnd;

TEST_F(RecompiledLoop, TheMissListOfARunBecomesEntryPoints) {
    run_result r = run("quorvel_rec_minimal", {"--rom-path", BINARY_DIR + "/roms/minimal", "--headless", "--mute",
                                               "--frames", "5", "--dump-misses", file("misses.txt")});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The STOP and the branch back to it after the vertical blank's RTE.
    EXPECT_EQ(read_text(file("misses.txt")), "000130\n000134\n");

    std::filesystem::create_directory(file("out"));
    run_result g = run("quorvel_recompile", {"--rom-path", BINARY_DIR + "/roms/minimal", "--misses",
                                             file("misses.txt"), "--out", file("out"), "--files", "1"});
    ASSERT_EQ(g.exit_code, 0) << g.err;
    std::string table = read_text(file("out/entry_table.cpp"));
    EXPECT_NE(table.find("{0x000134, "), std::string::npos) << table;
    EXPECT_EQ(table.find("{0x000130, "), std::string::npos) << table;  // a STOP is never an entry point

    std::ofstream(file("bad.txt")) << "000134\nnot an address\n";
    g = run("quorvel_recompile", {"--rom-path", BINARY_DIR + "/roms/minimal", "--misses", file("bad.txt"), "--out",
                                  file("out")});
    EXPECT_EQ(g.exit_code, 1);
    EXPECT_EQ(g.err, "error: " + file("bad.txt") + ":2: not an address\n");
}

// exec_alias_looped is built from the alias set's committed miss list, which
// must be what a run of exec_alias dumps for the round trip to be real. A run
// of the looped set adds nothing to it: the aliases of entry points (a system
// ROM mirror, bits 31-24 set) are listed by their slot but stay interpreted.
TEST_F(RecompiledLoop, TheAliasSetsMissListIsWhatARunDumps) {
    const std::string committed = read_text(QUORVEL_SOURCE_DIR "/demo/exec/alias.misses");
    ASSERT_FALSE(committed.empty());
    for (const char* set : {"exec_alias", "exec_alias_looped"}) {
        SCOPED_TRACE(set);
        std::string list = file(std::string(set) + ".misses");
        std::ofstream(list) << (set == std::string("exec_alias") ? "" : committed);
        run_result r = run(std::string("quorvel_rec_") + set,
                           {"--rom-path", BINARY_DIR + "/roms/" + set, "--headless", "--mute", "--frames", "5",
                            "--dump-misses", list});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(read_text(list), committed);
    }
}

TEST_F(RecompiledLoop, RoutinesOfAnotherSetAreNotUsed) {
    // quorvel_rec_minimal on the video set: a warning, then the interpreter alone.
    run_result r = run("quorvel_rec_minimal", {"--rom-path", BINARY_DIR + "/roms/video", "--headless", "--mute",
                                               "--frames", "3"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err.rfind("warning: the recompiled routines were made for another ROM set; running interpreter only\n"
                          "[quorvel] bwbrawl3: ",
                          0),
              0u)
        << r.err;
    EXPECT_NE(r.err.find(" recompiled entry points, interpreter only\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("[exec] native blocks 0,"), std::string::npos) << r.err;
}

}  // namespace
