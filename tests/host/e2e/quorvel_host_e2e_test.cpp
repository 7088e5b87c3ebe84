// Whole runs of the built program on the minimal ROM set, as a user makes
// them: a window under X closed with Esc (windowed and fullscreen), the
// windows a start shows, and a headless run that records, writes the WAV
// file and a screenshot at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../host_test_util.h"
#include "x_root_watch.h"

using namespace host_test;

namespace {

const std::string QUORVEL = QUORVEL_BINARY_DIR "/quorvel";
const std::string MINIMAL_SET = QUORVEL_BINARY_DIR "/roms/minimal";
const char TITLE[] = "Brasswind Brawl 3 - Embers over Harrowgate";

class QuorvelHost : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.empty());
        ASSERT_EQ(mkdir((dir + "/program").c_str(), 0755), 0);
    }
    temp_dir scratch{"quorvel-host"};
    std::string dir = scratch.path();
};

using std::chrono::seconds;
using std::chrono::steady_clock;

// How long a run may take to show its window and end. A loaded machine can
// be slow; a long wait costs nothing when all goes well.
constexpr seconds WINDOW_WAIT{60};

// Asks until the answer is yes or the time is up, with a short pause between.
bool wait_until(seconds limit, const std::function<bool()>& ready) {
    steady_clock::time_point deadline = steady_clock::now() + limit;
    while (!ready()) {
        if (steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// A started program whose end is noticed without waiting for it.
struct child_program {
    pid_t pid;
    bool ended = false;
    int status = 0;  // the wait status, once ended
    bool has_ended() {
        if (!ended && waitpid(pid, &status, WNOHANG) == pid) ended = true;
        return ended;
    }
};

// Starts quorvel in a window, waits for the window, does what the test asks
// with it (given the window's id), sends Esc through the X server and returns
// what the program printed and how it ended.
run_result run_windowed_until_escape(const std::string& dir, const std::vector<std::string>& extra_args,
                                     const std::function<void(const std::string&)>& before_escape = nullptr) {
    std::vector<std::string> args = {QUORVEL, "--rom-path", MINIMAL_SET};
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    run_options options = host_run_options(dir + "/program", {"SDL_AUDIODRIVER=dummy", "VK_WINDOW_TRACE=1"});
    pid_t program = test_support::start_program(args, options);
    if (program <= 0) {
        run_result failed;
        failed.err = "cannot start quorvel";
        return failed;
    }
    // Wait for the window, at most 20 s, and not past the program's end.
    std::string window;
    for (int tries = 0; tries < 200 && window.empty(); tries++) {
        int status = 0;
        if (waitpid(program, &status, WNOHANG) == program) return test_support::program_ended(status, options);
        run_result found = run_program({"xdotool", "search", "--name", TITLE}, dir);
        if (exited_zero(found)) window = found.out.substr(0, found.out.find('\n'));
        else std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    bool sent = false;
    if (!window.empty()) {
        // Give the program a few frames on screen, then Esc.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (before_escape) before_escape(window);
        sent = exited_zero(run_program({"xdotool", "windowactivate", "--sync", window, "key", "Escape"}, dir));
    }
    if (!sent) kill(program, SIGTERM);  // no way to reach the window: end it so the test fails
    return test_support::finish_program(program, options);
}

TEST_F(QuorvelHost, WindowedRunEndsWithEscape) {
    if (!getenv("DISPLAY") || !*getenv("DISPLAY")) GTEST_SKIP() << "no X server (DISPLAY unset)";
    if (run_program({"xdotool", "version"}, dir).status != 0) GTEST_SKIP() << "xdotool is not installed";

    run_result window = run_windowed_until_escape(dir, {"--scale", "2"});
    EXPECT_TRUE(exited_zero(window)) << window.status << "\n" << window.err;
    EXPECT_NE(window.err.find("[quorvel] bwbrawl3: "), std::string::npos) << window.err;
    EXPECT_NE(window.err.find("[window] output 640x448 dst 0,0 640x448 fullscreen=0\n"), std::string::npos)
        << window.err;

    run_result geometry = run_program({"xdotool", "getdisplaygeometry"}, dir);
    ASSERT_TRUE(exited_zero(geometry));
    int w = 0, h = 0;
    ASSERT_EQ(sscanf(geometry.out.c_str(), "%d %d", &w, &h), 2);
    run_result fullscreen = run_windowed_until_escape(dir, {"--fullscreen"});
    EXPECT_TRUE(exited_zero(fullscreen)) << fullscreen.status << "\n" << fullscreen.err;
    int dw = h * 4 / 3, dh = h;
    if (dw > w) {
        dw = w;
        dh = w * 3 / 4;
    }
    std::string trace = "[window] output " + std::to_string(w) + "x" + std::to_string(h) + " dst " +
                        std::to_string((w - dw) / 2) + "," + std::to_string((h - dh) / 2) + " " + std::to_string(dw) +
                        "x" + std::to_string(dh) + " fullscreen=1\n";
    EXPECT_NE(fullscreen.err.find(trace), std::string::npos) << fullscreen.err;
}

// F11 after --fullscreen gives a window of the scaled size.
TEST_F(QuorvelHost, LeavingFullscreenGivesTheScaledWindow) {
    if (!getenv("DISPLAY") || !*getenv("DISPLAY")) GTEST_SKIP() << "no X server (DISPLAY unset)";
    if (run_program({"xdotool", "version"}, dir).status != 0) GTEST_SKIP() << "xdotool is not installed";

    std::string geometry;
    run_result run = run_windowed_until_escape(dir, {"--fullscreen", "--scale", "2"}, [&](const std::string& window) {
        run_program({"xdotool", "windowactivate", "--sync", window, "key", "F11"}, dir);
        // The window manager needs a moment to give the window its size back.
        for (int tries = 0; tries < 30 && geometry.find("640x448") == std::string::npos; tries++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            geometry = run_program({"xdotool", "getwindowgeometry", window}, dir).out;
        }
    });
    EXPECT_TRUE(exited_zero(run)) << run.status << "\n" << run.err;
    EXPECT_NE(geometry.find("Geometry: 640x448"), std::string::npos) << geometry;
}

// A start shows one window, made once as it stays: none that flashes up and
// is replaced by another, in a window or fullscreen.
TEST_F(QuorvelHost, EveryStartMapsOneWindow) {
    if (!getenv("DISPLAY") || !*getenv("DISPLAY")) GTEST_SKIP() << "no X server (DISPLAY unset)";

    for (const std::vector<std::string>& mode : {std::vector<std::string>{"--scale", "2"}, {"--fullscreen"}}) {
        SCOPED_TRACE(mode[0]);
        x_watch::root_watch watch;
        ASSERT_TRUE(watch.ready()) << "cannot open the display " << getenv("DISPLAY");
        std::vector<std::string> args = {QUORVEL, "--rom-path", MINIMAL_SET, "--frames", "30"};
        args.insert(args.end(), mode.begin(), mode.end());
        run_options options = host_run_options(dir + "/program", {"SDL_AUDIODRIVER=dummy"});
        child_program program{test_support::start_program(args, options)};
        ASSERT_GT(program.pid, 0);
        bool ended = wait_until(WINDOW_WAIT, [&] {
            watch.take_events(50);
            return program.has_ended();
        });
        if (!ended) {
            kill(program.pid, SIGTERM);
            waitpid(program.pid, &program.status, 0);
        }
        watch.take_all_events();
        run_result run = test_support::program_ended(program.status, options);
        EXPECT_TRUE(ended) << "the run of 30 frames did not end within " << WINDOW_WAIT.count() << " s";
        EXPECT_TRUE(exited_zero(run)) << run.status << "\n" << run.err;
        std::vector<x_watch::top_level_map> maps = watch.maps_of(program.pid);
        EXPECT_EQ(maps.size(), 1u) << watch.describe(maps);
    }
}

TEST_F(QuorvelHost, HeadlessRecordWavAndScreenshotTogether) {
    std::string mp4 = dir + "/run with blanks.mp4", wav = dir + "/run.wav", png = dir + "/frame.png";
    run_result run = run_program({QUORVEL, "--headless", "--frames", "30", "--rom-path", MINIMAL_SET, "--record", mp4,
                                  "--wav", wav, "--screenshot", "29:" + png},
                                 dir, {"DISPLAY=", "SDL_VIDEODRIVER=no-such-driver", "SDL_AUDIODRIVER=no-such-driver"});
    ASSERT_TRUE(exited_zero(run)) << run.err;
    // No SDL in a headless run: a driver that does not exist was never asked for.
    // (A build with another set's routines warns that it interprets this one.)
    const std::string routines = "warning: the recompiled routines were made for another ROM set";
    std::string other_warnings = run.err.rfind(routines, 0) == 0 ? run.err.substr(routines.size()) : run.err;
    EXPECT_EQ(other_warnings.find("warning:"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("[quorvel] frame 29 -> " + png + "\n"), std::string::npos) << run.err;

    // Frame 0 sends nothing, frames 1-29 send the previous picture and the
    // closing call sends the last: 30 frames.
    run_result probe = run_program({"ffprobe", "-v", "error", "-select_streams", "v:0", "-count_frames",
                                    "-show_entries", "stream=codec_name,width,height,nb_read_frames", "-of",
                                    "default=noprint_wrappers=1", mp4},
                                   dir);
    ASSERT_TRUE(exited_zero(probe)) << probe.err;
    EXPECT_EQ(probe.out, "codec_name=h264\nwidth=640\nheight=448\nnb_read_frames=30\n");

    std::vector<uint8_t> bytes = read_file(wav);
    ASSERT_GE(bytes.size(), 44u);
    EXPECT_EQ(u32_le(bytes, 40), bytes.size() - 44);
    EXPECT_EQ(u32_le(bytes, 4), bytes.size() - 8);
    run_result reader = run_program(
        {"python3", "-c", "import sys, wave; w = wave.open(sys.argv[1]); print(w.getnchannels(), w.getframerate())", wav},
        dir);
    ASSERT_TRUE(exited_zero(reader)) << reader.err;
    EXPECT_EQ(reader.out, "2 55555\n");

    run_result decoded = run_program({"ffprobe", "-v", "error", "-show_entries", "stream=width,height", "-of",
                                      "default=noprint_wrappers=1", png},
                                     dir);
    ASSERT_TRUE(exited_zero(decoded)) << decoded.err;
    EXPECT_EQ(decoded.out, "width=320\nheight=224\n");
}

}  // namespace
