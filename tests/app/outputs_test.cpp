// The output files of whole runs of the built program: recording paths that
// ffmpeg must take as file names, start-up failures that must leave existing
// files alone, failed outputs that must end with exit status 1, and runs
// ended by a signal or a vanished reader of standard error that must still
// finish every file.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app_test_support.h"

namespace {

const char SUMMARY[] = "[exec] native blocks ";
const char NO_DISPLAY[] = "error: no display to open the window on; use --headless to run without a window\n";

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// quorvel run from the directory dir, so that relative output paths land
// there; the shell only changes directory and passes the arguments on as
// they are.
run_result run_quorvel_in(const std::string& dir, const std::vector<std::string>& args,
                          const std::vector<std::string>& env = {}) {
    std::vector<std::string> argv = {"/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", dir, quorvel_binary()};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv, {.extra_env = env, .drop_vk_env = true});
}

std::vector<std::string> minimal_run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--rom-path", minimal_romset()});
    return args;
}

// Frames of the video stream as ffprobe counts them; -1 when it cannot read it.
int recorded_frames(const std::string& mp4) {
    run_result probe = run_program({"ffprobe", "-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
                                    "stream=nb_read_frames", "-of", "default=noprint_wrappers=1:nokey=1", mp4},
                                   {.search_path = true, .out = test_support::stream_to::result});
    if (probe.exit_code != 0 || probe.out.empty()) return -1;
    return atoi(probe.out.c_str());
}

// Stereo frames of a WAV file as python3's wave module reads them from its
// header; -1 when the module refuses the file.
long wav_frames(const std::string& wav) {
    run_result reader = run_program(
        {"python3", "-c", "import sys, wave; print(wave.open(sys.argv[1]).getnframes())", wav},
        {.search_path = true, .out = test_support::stream_to::result});
    if (reader.exit_code != 0 || reader.out.empty()) return -1;
    return atol(reader.out.c_str());
}

}  // namespace

TEST(Outputs, RecordingPathsAreFileNames) {
    // A leading '-' reads as an option to ffmpeg, a ':' as a protocol.
    for (const char* name : {"-x.mp4", "a:b.mp4"}) {
        SCOPED_TRACE(name);
        temp_dir dir;
        run_result run = run_quorvel_in(dir.path(), minimal_run({"--headless", "--frames", "10", "--record", name}));
        EXPECT_EQ(run.exit_code, 0) << run.err;
        EXPECT_FALSE(contains(run.err, "error")) << run.err;
        EXPECT_EQ(recorded_frames(dir.file(name)), 10);
    }
}

TEST(Outputs, FailedStartUpLeavesExistingOutputFilesAlone) {
    temp_dir no_programs;
    struct case_ {
        const char* what;
        std::vector<std::string> args;
        std::vector<std::string> env;
        std::string expected_err;  // a line of the messages
    };
    const case_ cases[] = {
        {"WAV file in a missing folder",
         {"--headless", "--record", "keep.mp4", "--wav", "missing/out.wav"},
         {},
         "error: cannot write missing/out.wav\n"},
        {"window that cannot be made",
         {"--record", "keep.mp4", "--wav", "keep.wav"},
         {"SDL_VIDEODRIVER=no-such-driver"},
         "error: SDL_Init: "},
        {"no ffmpeg to record with",
         {"--headless", "--record", "keep.mp4", "--wav", "keep.wav"},
         {"PATH=" + no_programs.path()},
         "error: cannot start ffmpeg for --record\n"},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir dir;
        dir.write("keep.mp4", "an earlier recording");
        dir.write("keep.wav", "an earlier sound");
        run_result run = run_quorvel_in(dir.path(), minimal_run(c.args), c.env);
        EXPECT_EQ(run.exit_code, 1) << run.err;
        EXPECT_TRUE(contains(run.err, c.expected_err)) << run.err;
        EXPECT_FALSE(contains(run.err, "[quorvel] bwbrawl3")) << run.err;
        EXPECT_EQ(test_support::read_text(dir.file("keep.mp4")), "an earlier recording");
        EXPECT_EQ(test_support::read_text(dir.file("keep.wav")), "an earlier sound");
    }
}

// Each run asks for a screenshot of its last frame too: the run goes on past
// the failure, every other output is finished, and the exit status is 1.
// Under a file-size limit (ulimit -f) SIGXFSZ is at its default, as a shell
// leaves it: a write past the limit must fail, not end the process.
TEST(Outputs, AFailedOutputEndsTheRunWithStatus1) {
    const std::string long_name = std::string(5000, 'x') + ".mp4";
    const rlim_t file_size_limit = 256 * 1024;  // above a screenshot's 215,347 bytes
    struct case_ {
        const char* what;
        std::vector<std::string> args;
        const char* fake_ffmpeg;   // script of an ffmpeg put first in PATH, or null
        std::string expected_err;
        rlim_t file_size_limit = 0;
        std::function<void(const temp_dir&)> check = {};  // what the output files must be afterwards
    };
    // The header claims exactly the whole frames that reached the file.
    auto wav_cut_at_the_limit = [&](const temp_dir& dir) {
        std::error_code failed;
        uintmax_t size = std::filesystem::file_size(dir.file("run.wav"), failed);
        ASSERT_FALSE(failed);
        EXPECT_LE(size, file_size_limit);
        EXPECT_GT(size, file_size_limit - 4);
        EXPECT_EQ((size - 44) % 4, 0u);
        EXPECT_EQ(wav_frames(dir.file("run.wav")), long(size - 44) / 4);
    };
    auto nothing_written = [](const temp_dir& dir) { EXPECT_FALSE(std::filesystem::exists(dir.file("x.png"))); };
    const case_ cases[] = {
        {"WAV file on a full device", {"--wav", "/dev/full"}, nullptr, "error: cannot write /dev/full\n"},
        {"screenshot into a missing folder",
         {"--screenshot", "5:missing/a.png"},
         nullptr,
         "error: cannot write missing/a.png\n"},
        {"recording into a missing folder",
         {"--record", "missing/r.mp4"},
         nullptr,
         "error: recording missing/r.mp4 failed: ffmpeg exited with status 1\n"},
        {"recording onto a folder", {"--record", "folder.mp4"}, nullptr,
         "error: recording folder.mp4 failed: ffmpeg exited with status 1\n"},
        {"recording on a full device", {"--record", "/dev/full"}, nullptr,
         "error: recording /dev/full failed: ffmpeg exited with status 1\n"},
        {"recording path longer than PATH_MAX", {"--record", long_name}, nullptr,
         "error: recording " + long_name + " failed: ffmpeg exited with status 1\n"},
        {"ffmpeg that exits at once", {"--record", "r.mp4"}, "exit 1",
         "error: recording r.mp4 failed: ffmpeg exited with status 1\n"},
        {"ffmpeg that dies after some frames", {"--record", "r.mp4"}, "head -c 1000000 >/dev/null; kill -KILL $$",
         "error: recording r.mp4 failed: ffmpeg ended by signal 9\n"},
        {"ffmpeg that ends well without reading", {"--record", "r.mp4"}, "exit 0",
         "error: recording r.mp4 failed: ffmpeg stopped reading frames\n"},
        // About 300 KB of sound in 80 frames.
        {"WAV file past the file-size limit", {"--frames", "80", "--wav", "run.wav"}, nullptr,
         "error: cannot write run.wav\n", file_size_limit, wav_cut_at_the_limit},
        // ffmpeg gets SIGXFSZ at its default back: the limit ends it by the
        // signal, as it would outside quorvel.
        {"recording past the file-size limit", {"--record", "r.mp4"}, "exec head -c 1000000 >r.mp4",
         "error: recording r.mp4 failed: ffmpeg ended by signal " + std::to_string(SIGXFSZ) + "\n",
         file_size_limit},
        {"screenshot of a frame never reached", {"--screenshot", "400:x.png"}, nullptr,
         "error: frame 400 was never reached; no screenshot x.png\n", 0, nothing_written},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir dir;
        std::filesystem::create_directory(dir.file("folder.mp4"));
        std::vector<std::string> env;
        if (c.fake_ffmpeg) {
            std::filesystem::create_directory(dir.file("fake"));
            dir.write("fake/ffmpeg", std::string("#!/bin/sh\n") + c.fake_ffmpeg + "\n");
            chmod(dir.file("fake/ffmpeg").c_str(), 0755);
            env.push_back("PATH=" + dir.file("fake") + ":/usr/bin:/bin");
        }
        std::vector<std::string> args = {"--headless", "--frames", "10", "--screenshot", "9:last.png"};
        args.insert(args.end(), c.args.begin(), c.args.end());

        limited_result run = run_limited(quorvel_args(minimal_run(args)),
                                         {.env = env, .dir = dir.path(), .file_size_limit = c.file_size_limit});
        ASSERT_FALSE(run.timed_out);
        EXPECT_EQ(run.exit_code, 1) << run.err;
        EXPECT_TRUE(contains(run.err, c.expected_err)) << run.err;
        EXPECT_TRUE(contains(run.err, SUMMARY)) << run.err;
        EXPECT_TRUE(contains(run.err, "[quorvel] frame 9 -> last.png\n")) << run.err;
        EXPECT_FALSE(test_support::read_file(dir.file("last.png")).empty());
        if (c.check) c.check(dir);
    }
}

// `quorvel ... 2>&1 | head -c 20`: the reader goes, and every later line
// meets a closed pipe. Only the text may be lost.
TEST(Outputs, ClosedStandardErrorLosesOnlyText) {
    temp_dir dir;
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);

    std::vector<std::string> args = {quorvel_binary(), "--rom-path", minimal_romset(), "--headless", "--frames", "30",
                                     "--wav", dir.file("run.wav"), "--dump-misses", dir.file("misses.txt")};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 2);
    // The signal as a shell pipeline would leave it: at its default.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t child = -1;
    int spawned = posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(ends[1]);
    ASSERT_EQ(spawned, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);

    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::vector<uint8_t> wav = test_support::read_file(dir.file("run.wav"));
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(wav_frames(dir.file("run.wav")), long(wav.size() - 44) / 4);
    EXPECT_TRUE(std::filesystem::exists(dir.file("misses.txt")));
}

// `quorvel ... 2>&-`: a standard stream that the caller closed leaves its
// descriptor free, and an output file that took it would receive the
// program's messages among its data. Every output comes out exactly as in a
// run with all three streams open.
TEST(Outputs, ClosedStandardStreamsAreTakenByNoOutputFile) {
    using test_support::stream_to;
    struct case_ {
        const char* what;
        bool input_closed;
        stream_to out;
        stream_to err;
    };
    const case_ cases[] = {
        {"standard error closed", false, stream_to::null_device, stream_to::closed},
        {"all three closed", true, stream_to::closed, stream_to::closed},
    };
    auto run_into = [](const temp_dir& dir, const test_support::run_options& options) {
        return run_program({quorvel_binary(), "--rom-path", minimal_romset(), "--headless", "--frames", "30",
                            "--wav", dir.file("run.wav"), "--dump-misses", dir.file("misses.txt")},
                           options);
    };
    const std::vector<std::string> fixed_clock = {"VK_RTC=2024-02-29 13:45:07"};
    temp_dir reference;
    run_result open_streams = run_into(reference, {.extra_env = fixed_clock, .drop_vk_env = true});
    ASSERT_EQ(open_streams.exit_code, 0) << open_streams.err;
    std::vector<uint8_t> wav = test_support::read_file(reference.file("run.wav"));
    ASSERT_GT(wav.size(), 44u);
    ASSERT_EQ(wav_frames(reference.file("run.wav")), long(wav.size() - 44) / 4);
    std::string misses = test_support::read_text(reference.file("misses.txt"));

    for (const case_& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir dir;
        run_result run = run_into(dir, {.out = c.out, .err = c.err, .input_closed = c.input_closed,
                                        .extra_env = fixed_clock, .drop_vk_env = true});
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_TRUE(test_support::read_file(dir.file("run.wav")) == wav) << "not the sound of the run alone";
        EXPECT_EQ(wav_frames(dir.file("run.wav")), long(wav.size() - 44) / 4);
        EXPECT_EQ(test_support::read_text(dir.file("misses.txt")), misses);
    }
}

// Ctrl-C (or a SIGTERM) is how a headless run without --frames ends: it must
// end as a quit from the window does, with every file finished.
TEST(Outputs, SignalEndsAHeadlessRunLikeAQuit) {
    for (int signal_number : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal_number);
        temp_dir dir;
        std::string wav = dir.file("run.wav"), mp4 = dir.file("run.mp4");
        test_support::run_options options = {.drop_vk_env = true, .capture_dir = dir.path()};
        pid_t child = test_support::start_program(
            {quorvel_binary(), "--rom-path", minimal_romset(), "--headless", "--wav", wav, "--record", mp4}, options);
        ASSERT_GT(child, 0);
        // Some frames' worth of sound first, however slowly a loaded machine
        // gets there.
        bool sound_written = test_support::wait_until(std::chrono::seconds(RUN_TIME_LIMIT_SECONDS), [&] {
            std::error_code ignored;
            return std::filesystem::file_size(wav, ignored) > 100000 && !ignored;
        });
        kill(child, signal_number);
        run_result run = test_support::finish_program(child, options);
        ASSERT_TRUE(sound_written) << "no sound written within " << RUN_TIME_LIMIT_SECONDS << " s\n" << run.err;

        EXPECT_EQ(run.exit_code, 0) << run.status << "\n" << run.err;
        EXPECT_TRUE(contains(run.err, SUMMARY)) << run.err;
        // The header covers every sample, and the sound is that of the frames
        // the recording received: 67,584 Z80 T-states a frame, 72 a sample.
        long frames = wav_frames(wav);
        std::error_code failed;
        uintmax_t size = std::filesystem::file_size(wav, failed);
        ASSERT_FALSE(failed);
        EXPECT_EQ(frames, long(size - 44) / 4);
        EXPECT_GT(frames, 0);
        int pictures = recorded_frames(mp4);
        ASSERT_GT(pictures, 0);
        EXPECT_NEAR(double(frames), pictures * 67584.0 / 72, 2);
    }
}

TEST(Outputs, WindowWithoutADisplayIsAnError) {
    temp_dir dir;
    // A display name that names no server, and no Wayland socket either.
    const std::vector<std::string> no_display = {"DISPLAY=:9999", "WAYLAND_DISPLAY=no-such-display",
                                                 "XDG_RUNTIME_DIR=" + dir.path(), "SDL_AUDIODRIVER=dummy"};
    struct case_ {
        const char* video_driver;  // SDL_VIDEODRIVER as the user set it
        int exit_code;
    };
    // Only the user may choose a driver that shows nothing.
    for (const case_& c : {case_{"", 1}, case_{"offscreen", 0}}) {
        SCOPED_TRACE(c.video_driver);
        std::vector<std::string> env = no_display;
        env.push_back(std::string("SDL_VIDEODRIVER=") + c.video_driver);
        run_result run = run_quorvel_in(dir.path(), minimal_run({"--frames", "3"}), env);
        EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
        EXPECT_EQ(contains(run.err, NO_DISPLAY), c.exit_code == 1) << run.err;
        EXPECT_EQ(contains(run.err, "[quorvel] bwbrawl3"), c.exit_code == 0) << run.err;
    }
}
