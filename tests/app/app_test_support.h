// Helpers of the start-up tests: the shared temporary directory and program
// runners, and where the built program and its minimal ROM set are.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

using test_support::run_program;
using test_support::run_result;
using test_support::temp_dir;

inline std::string quorvel_binary() { return QUORVEL_BINARY_DIR "/quorvel"; }
inline std::string minimal_romset() { return QUORVEL_BINARY_DIR "/roms/minimal"; }

// The usage text, byte for byte, as the program prints it for this argv[0].
inline std::string usage_for(const std::string& program) {
    return "usage: " + program +
           " [options]\n"
           "  --rom-path DIR        game ROM files (default: roms)\n"
           "  --bios-path DIR       system ROM files (default: the ROM path)\n"
           "  --bios FILE           system ROM (default: sysrom-e2.bin, KDX Asia/Europe)\n"
           "  --headless            no window; run as fast as possible\n"
           "  --record FILE.mp4     pipe frames to ffmpeg\n"
           "  --frames N            stop after N frames\n"
           "  --screenshot N:FILE   save frame N as PNG (repeatable)\n"
           "  --input FILE          scripted input (see docs/running.md)\n"
           "  --interp              run everything in the interpreter\n"
           "  --verify              re-run every recompiled block in the interpreter and compare\n"
           "  --dump-misses FILE    write interpreted entry points for the recompiler\n"
           "  --scale N             window scale (default 3)\n"
           "  --fullscreen          fullscreen, 4:3 letterboxed\n"
           "  --wav FILE            write the audio to a WAV file\n"
           "  --mute                no sound from the window\n";
}

// --- runs under limits ---

// Every run of the start-up tests ends within a second or two when it works
// (the sanitizer build included); far beyond that it blocks or reads forever.
constexpr int RUN_TIME_LIMIT_SECONDS = 60;

// What the child is given besides its arguments.
struct child_setup {
    std::vector<std::string> env = {};  // "NAME=value" replacing or adding to ours; our VK_* are left out
    std::string dir = {};               // working directory; empty: ours
    rlim_t file_size_limit = 0;         // RLIMIT_FSIZE when non-zero
    // true: SIGXFSZ ignored by the test, so that a write past the limit fails
    // with EFBIG as on a full disk. false: at its default, as under ulimit -f,
    // where only the program's own ignoring keeps it alive.
    bool file_size_signal_ignored = false;
    int user = -1;  // user and group id to run as (the tests run as root); -1: ours
};

struct limited_result {
    int exit_code = -1;  // -1 when killed, or when it did not exit normally
    bool timed_out = false;
    std::string err;
    long peak_memory_kb = 0;  // the child's largest resident set
};

// Runs a program (argv[0] is its path) as set up, its standard error kept,
// killed at the time limit.
inline limited_result run_limited(const std::vector<std::string>& args, const child_setup& setup = {}) {
    temp_dir capture("quorvel-limited");
    std::string err_file = capture.file("child.err");
    std::vector<std::string> env_text;
    for (char** entry = environ; *entry; entry++) {
        std::string text(*entry);
        bool replaced = text.starts_with("VK_");
        for (const std::string& extra : setup.env)
            replaced = replaced || extra.substr(0, extra.find('=')) == text.substr(0, text.find('='));
        if (!replaced) env_text.push_back(text);
    }
    env_text.insert(env_text.end(), setup.env.begin(), setup.env.end());
    std::vector<char*> envp, argv;
    for (std::string& entry : env_text) envp.push_back(entry.data());
    envp.push_back(nullptr);
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    pid_t child = fork();
    if (child == 0) {
        // Only calls that are safe between fork and exec from here on.
        int in = open("/dev/null", O_RDONLY), err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || err < 0 || dup2(in, 0) < 0 || dup2(err, 2) < 0) _exit(126);
        int out = open("/dev/null", O_WRONLY);
        if (out < 0 || dup2(out, 1) < 0) _exit(126);
        if (!setup.dir.empty() && chdir(setup.dir.c_str()) != 0) _exit(126);
        signal(SIGXFSZ, setup.file_size_signal_ignored ? SIG_IGN : SIG_DFL);
        if (setup.file_size_limit) {
            rlimit limit = {setup.file_size_limit, setup.file_size_limit};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
        }
        if (setup.user >= 0 && (setgroups(0, nullptr) != 0 || setgid(gid_t(setup.user)) != 0 ||
                                setuid(uid_t(setup.user)) != 0)) {
            _exit(126);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    limited_result result;
    if (child < 0) return result;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(RUN_TIME_LIMIT_SECONDS);
    int status = 0;
    rusage usage = {};
    while (wait4(child, &status, WNOHANG, &usage) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            wait4(child, &status, 0, &usage);
            result.timed_out = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!result.timed_out && WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    result.peak_memory_kb = usage.ru_maxrss;
    result.err = test_support::read_text(err_file);
    return result;
}

// Whether run_limited can run a child as this user: only root can, and not
// in every container.
inline bool can_run_as(int user) {
    pid_t child = fork();
    if (child == 0) _exit(setgroups(0, nullptr) == 0 && setgid(gid_t(user)) == 0 && setuid(uid_t(user)) == 0 ? 0 : 1);
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

inline std::vector<std::string> quorvel_args(std::vector<std::string> args) {
    args.insert(args.begin(), quorvel_binary());
    return args;
}
