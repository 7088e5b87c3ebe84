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
#include <sstream>
#include <string>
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

// How long a run may take to show its window, to follow a key and to end. A
// loaded machine can be slow; a long wait costs nothing when all goes well.
constexpr seconds WINDOW_WAIT{60};
constexpr seconds STATE_WAIT{30};

// Each question asked here runs a program: a pause of 50 ms between them.
bool wait_until(seconds limit, const std::function<bool()>& ready) {
    return test_support::wait_until(limit, ready, std::chrono::milliseconds(50));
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

// Activates the window and waits until it has the keyboard focus; false when
// it cannot (a window gone meanwhile answers BadWindow).
bool focus_window(const std::string& window, const std::string& dir) {
    if (!exited_zero(run_program({"xdotool", "windowactivate", "--sync", window}, dir))) return false;
    return wait_until(STATE_WAIT, [&] {
        run_result focus = run_program({"xdotool", "getwindowfocus"}, dir);
        return exited_zero(focus) && focus.out == window + "\n";
    });
}

// A visible window of the program with the game's title that still answers
// and takes the focus: the window that stays. Searched again until one is
// found, the program ends or the time is up; empty then.
std::string find_and_focus_window(child_program& program, const std::string& dir) {
    std::string found;
    wait_until(WINDOW_WAIT, [&] {
        if (program.has_ended()) return true;
        run_result search = run_program(
            {"xdotool", "search", "--onlyvisible", "--pid", std::to_string(program.pid), "--name", TITLE}, dir);
        std::istringstream ids(search.out);
        for (std::string id; std::getline(ids, id);) {
            if (exited_zero(run_program({"xdotool", "getwindowgeometry", id}, dir)) && focus_window(id, dir)) {
                found = id;
                return true;
            }
        }
        return false;
    });
    return found;
}

// How a windowed run went: what the program printed and how it ended, and
// whether Esc reached it and ended it. A run ended any other way (SIGTERM
// from here when the window or the end never came) did not end by Esc,
// whatever its exit status.
struct windowed_run {
    run_result result;
    bool escape_sent = false;
    bool ended_by_escape = false;
    std::string trouble;  // what went wrong, for the failure message
};

// Starts quorvel in a window, waits until its window is on the screen with
// the focus, does what the test asks with it (given the window's id), sends
// Esc through the X server and waits for the program to end by it.
windowed_run run_windowed_until_escape(const std::string& dir, const std::vector<std::string>& extra_args,
                                       const std::function<void(const std::string&)>& before_escape = nullptr) {
    std::vector<std::string> args = {QUORVEL, "--rom-path", MINIMAL_SET};
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    run_options options = host_run_options(dir + "/program", {"SDL_AUDIODRIVER=dummy", "VK_WINDOW_TRACE=1"});
    windowed_run run;
    child_program program{test_support::start_program(args, options)};
    if (program.pid <= 0) {
        run.trouble = "cannot start quorvel";
        return run;
    }
    std::string window = find_and_focus_window(program, dir);
    if (window.empty()) {
        run.trouble = program.has_ended() ? "the program ended before its window took the focus"
                                          : "no window of the program took the focus within " +
                                                std::to_string(WINDOW_WAIT.count()) + " s";
    } else {
        if (before_escape) before_escape(window);
        run.escape_sent = focus_window(window, dir) && exited_zero(run_program({"xdotool", "key", "Escape"}, dir));
        if (!run.escape_sent)
            run.trouble = "Esc could not be sent to window " + window + " with the focus";
        else if (!wait_until(STATE_WAIT, [&] { return program.has_ended(); }))
            run.trouble = "the program was still running " + std::to_string(STATE_WAIT.count()) + " s after Esc";
        else
            run.ended_by_escape = true;
    }
    if (!program.has_ended()) {
        kill(program.pid, SIGTERM);
        run.trouble += "; ended by SIGTERM";
        waitpid(program.pid, &program.status, 0);
    }
    run.result = test_support::program_ended(program.status, options);
    return run;
}

TEST_F(QuorvelHost, WindowedRunEndsWithEscape) {
    if (!getenv("DISPLAY") || !*getenv("DISPLAY")) GTEST_SKIP() << "no X server (DISPLAY unset)";
    if (run_program({"xdotool", "version"}, dir).status != 0) GTEST_SKIP() << "xdotool is not installed";

    windowed_run window = run_windowed_until_escape(dir, {"--scale", "2"});
    EXPECT_TRUE(window.ended_by_escape) << window.trouble << "\n" << window.result.err;
    EXPECT_TRUE(exited_zero(window.result)) << window.result.status << "\n" << window.result.err;
    EXPECT_NE(window.result.err.find("[quorvel] bwbrawl3: "), std::string::npos) << window.result.err;
    EXPECT_NE(window.result.err.find("[window] output 640x448 dst 0,0 640x448 fullscreen=0\n"), std::string::npos)
        << window.result.err;

    run_result geometry = run_program({"xdotool", "getdisplaygeometry"}, dir);
    ASSERT_TRUE(exited_zero(geometry));
    int w = 0, h = 0;
    ASSERT_EQ(sscanf(geometry.out.c_str(), "%d %d", &w, &h), 2);
    windowed_run fullscreen = run_windowed_until_escape(dir, {"--fullscreen"});
    EXPECT_TRUE(fullscreen.ended_by_escape) << fullscreen.trouble << "\n" << fullscreen.result.err;
    EXPECT_TRUE(exited_zero(fullscreen.result)) << fullscreen.result.status << "\n" << fullscreen.result.err;
    int dw = h * 4 / 3, dh = h;
    if (dw > w) {
        dw = w;
        dh = w * 3 / 4;
    }
    std::string trace = "[window] output " + std::to_string(w) + "x" + std::to_string(h) + " dst " +
                        std::to_string((w - dw) / 2) + "," + std::to_string((h - dh) / 2) + " " + std::to_string(dw) +
                        "x" + std::to_string(dh) + " fullscreen=1\n";
    EXPECT_NE(fullscreen.result.err.find(trace), std::string::npos) << fullscreen.result.err;
}

// F11 after --fullscreen gives a window of the scaled size.
TEST_F(QuorvelHost, LeavingFullscreenGivesTheScaledWindow) {
    if (!getenv("DISPLAY") || !*getenv("DISPLAY")) GTEST_SKIP() << "no X server (DISPLAY unset)";
    if (run_program({"xdotool", "version"}, dir).status != 0) GTEST_SKIP() << "xdotool is not installed";

    std::string geometry;
    bool f11_sent = false;
    windowed_run run = run_windowed_until_escape(dir, {"--fullscreen", "--scale", "2"}, [&](const std::string& window) {
        f11_sent = exited_zero(run_program({"xdotool", "key", "F11"}, dir));
        // The window manager gives the window its size back in its own time.
        wait_until(STATE_WAIT, [&] {
            geometry = run_program({"xdotool", "getwindowgeometry", window}, dir).out;
            return geometry.find("Geometry: 640x448\n") != std::string::npos;
        });
    });
    EXPECT_TRUE(f11_sent);
    EXPECT_NE(geometry.find("Geometry: 640x448\n"), std::string::npos) << geometry;
    EXPECT_TRUE(run.ended_by_escape) << run.trouble << "\n" << run.result.err;
    EXPECT_TRUE(exited_zero(run.result)) << run.result.status << "\n" << run.result.err;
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
