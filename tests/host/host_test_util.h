// Helpers of the host tests: a scratch directory, whole files, and child
// programs run from an argument vector with their output captured.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace host_test {

inline std::string make_scratch_dir() {
    std::string pattern = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/quorvel-host-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    const char* made = mkdtemp(buffer.data());
    return made ? std::string(made) : std::string();
}

inline void remove_scratch_dir(const std::string& dir) {
    std::error_code ignored;
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
}

inline std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct run_result {
    int status;  // waitpid status
    std::string out;
    std::string err;
};

// Starts a program found through PATH with the given arguments (no shell),
// its standard output and error going to files in dir; -1 if it cannot start.
// extra_env holds "NAME=value" entries that replace or add to our environment.
inline pid_t spawn_program(const std::vector<std::string>& args, const std::string& dir,
                           const std::vector<std::string>& extra_env = {}) {
    std::vector<std::string> env_text(extra_env);
    for (char** entry = environ; *entry; entry++) {
        std::string text(*entry);
        std::string name = text.substr(0, text.find('='));
        bool replaced = false;
        for (const std::string& extra : extra_env)
            if (extra.substr(0, extra.find('=')) == name) replaced = true;
        if (!replaced) env_text.push_back(text);
    }
    std::vector<char*> envp;
    for (std::string& entry : env_text) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::string out_path = dir + "/child.out", err_path = dir + "/child.err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = -1;
    if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) child = -1;
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

// Waits for a program started by spawn_program and collects its output.
inline run_result finish_program(pid_t child, const std::string& dir) {
    run_result result = {-1, "", ""};
    if (child <= 0) return result;
    waitpid(child, &result.status, 0);
    result.out = read_text(dir + "/child.out");
    result.err = read_text(dir + "/child.err");
    return result;
}

inline run_result run_program(const std::vector<std::string>& args, const std::string& dir,
                              const std::vector<std::string>& extra_env = {}) {
    return finish_program(spawn_program(args, dir, extra_env), dir);
}

inline bool exited_zero(const run_result& result) {
    return result.status != -1 && WIFEXITED(result.status) && WEXITSTATUS(result.status) == 0;
}

inline uint32_t u32_le(const std::vector<uint8_t>& bytes, size_t offset) {
    return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
           uint32_t(bytes[offset + 3]) << 24;
}

inline uint32_t u32_be(const std::vector<uint8_t>& bytes, size_t offset) {
    return uint32_t(bytes[offset]) << 24 | uint32_t(bytes[offset + 1]) << 16 | uint32_t(bytes[offset + 2]) << 8 |
           uint32_t(bytes[offset + 3]);
}

}  // namespace host_test
