// What the tests of several areas need around other programs: a temporary
// directory that removes itself, whole files read back, a program (the built
// quorvel, ffmpeg, python3, ...) run from an argument vector without a shell,
// and a PNG screenshot decoded to RGB by ffmpeg.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace test_support {

// --- files ---

// A fresh directory in the system's temporary directory, named after the
// prefix, removed with everything in it when the object goes. path() is
// empty when it could not be made.
class temp_dir {
public:
    explicit temp_dir(const std::string& prefix = "quorvel") {
        std::error_code failed;
        std::filesystem::path base = std::filesystem::temp_directory_path(failed);
        if (failed) return;
        std::string pattern = (base / (prefix + "-XXXXXX")).string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data())) path_ = buffer.data();
    }
    ~temp_dir() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream out(file(name), std::ios::binary);
        out << bytes;
    }

private:
    std::string path_;
};

// A whole file; empty when it cannot be read.
inline std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The same as text.
inline std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// --- waiting ---

// Asks until the answer is yes or the time is up, with a short pause between;
// false when the time ran out. Tests wait for the event itself this way, with
// a limit generous enough for a loaded machine, never for a fixed time.
inline bool wait_until(std::chrono::seconds limit, const std::function<bool()>& ready,
                       std::chrono::milliseconds pause = std::chrono::milliseconds(10)) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!ready()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(pause);
    }
    return true;
}

// --- programs ---

// Where a child's standard output or error goes. Its standard input is
// /dev/null unless it is closed: no program under test waits for a terminal.
enum class stream_to {
    null_device,
    result,    // into run_result.out or .err
    test_log,  // our own stream, so that its messages show in the test's log
    closed,    // no stream at all, as the shell's 2>&- leaves it
};

struct run_options {
    // Look the program up in PATH (ffmpeg, python3, ...); otherwise argv[0]
    // is the path of the program, so that a test runs exactly what it built.
    bool search_path = false;
    stream_to out = stream_to::null_device;
    stream_to err = stream_to::result;
    bool input_closed = false;  // standard input closed (<&-) instead of /dev/null
    // "NAME=value" entries that replace or add to our environment.
    std::vector<std::string> extra_env = {};
    // Leave out our VK_* variables, the program's debug switches: one set in
    // the shell that runs the tests would change what the program prints.
    bool drop_vk_env = false;
    // Where the kept streams are written, as child.out and child.err. Empty:
    // run_program makes a temporary directory for the run; start_program
    // needs it set when a stream is kept.
    std::string capture_dir = {};
};

struct run_result {
    int status = -1;     // the wait status; -1 when the program did not start
    int exit_code = -1;  // also -1 when it did not exit normally (a signal)
    std::string out;     // standard output, when kept
    std::string err;     // standard error, when kept
};

inline bool keeps_output(const run_options& options) {
    return options.out == stream_to::result || options.err == stream_to::result;
}

inline void redirect_stream(posix_spawn_file_actions_t* actions, int fd, stream_to where, const std::string& file) {
    if (where == stream_to::null_device) posix_spawn_file_actions_addopen(actions, fd, "/dev/null", O_WRONLY, 0);
    if (where == stream_to::result)
        posix_spawn_file_actions_addopen(actions, fd, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (where == stream_to::closed) posix_spawn_file_actions_addclose(actions, fd);
}

// Starts a program with the argument vector as given; -1 when it cannot
// start. finish_program waits for it.
inline pid_t start_program(const std::vector<std::string>& args, const run_options& options) {
    if (args.empty() || (keeps_output(options) && options.capture_dir.empty())) return -1;
    std::vector<std::string> env_text;
    for (char** entry = environ; *entry; entry++) {
        std::string text(*entry);
        if (options.drop_vk_env && text.starts_with("VK_")) continue;
        std::string name = text.substr(0, text.find('='));
        bool replaced = false;
        for (const std::string& extra : options.extra_env)
            if (extra.substr(0, extra.find('=')) == name) replaced = true;
        if (!replaced) env_text.push_back(text);
    }
    env_text.insert(env_text.end(), options.extra_env.begin(), options.extra_env.end());
    std::vector<char*> envp;
    for (std::string& entry : env_text) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.input_closed) {
        posix_spawn_file_actions_addclose(&actions, 0);
    } else {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    }
    redirect_stream(&actions, 1, options.out, options.capture_dir + "/child.out");
    redirect_stream(&actions, 2, options.err, options.capture_dir + "/child.err");
    auto spawn = options.search_path ? posix_spawnp : posix_spawn;
    pid_t child = -1;
    if (spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) child = -1;
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

// The result of a started program that ended with the wait status given,
// for a caller that waited for it itself.
inline run_result program_ended(int status, const run_options& options) {
    run_result result;
    result.status = status;
    if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    if (options.out == stream_to::result) result.out = read_text(options.capture_dir + "/child.out");
    if (options.err == stream_to::result) result.err = read_text(options.capture_dir + "/child.err");
    return result;
}

// Waits for a program from start_program (the same options) and collects
// what it kept.
inline run_result finish_program(pid_t child, const run_options& options) {
    int status = 0;
    if (child <= 0 || waitpid(child, &status, 0) != child) return run_result();
    return program_ended(status, options);
}

inline run_result run_program(const std::vector<std::string>& args, run_options options = {}) {
    std::optional<temp_dir> scratch;
    if (keeps_output(options) && options.capture_dir.empty()) {
        scratch.emplace("quorvel-run");
        options.capture_dir = scratch->path();
    }
    return finish_program(start_program(args, options), options);
}

// --- pictures ---

// A PNG file decoded by ffmpeg to 3 bytes a pixel (R, G, B), row after row;
// empty when ffmpeg wrote nothing. The bytes pass through raw_file, left in
// place for a look after a failure; ffmpeg's messages go to the test's log.
// exit_code, when given, receives ffmpeg's (-1: it did not start or exit).
inline std::vector<uint8_t> decode_png_rgb(const std::string& png, const std::string& raw_file,
                                           int* exit_code = nullptr) {
    std::remove(raw_file.c_str());  // a failed decode must not leave an older picture to read
    run_result decoded =
        run_program({"ffmpeg", "-v", "error", "-y", "-i", png, "-f", "rawvideo", "-pix_fmt", "rgb24", raw_file},
                    {.search_path = true, .err = stream_to::test_log});
    if (exit_code) *exit_code = decoded.exit_code;
    return read_file(raw_file);
}

}  // namespace test_support
