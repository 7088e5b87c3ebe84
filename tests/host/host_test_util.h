// Helpers of the host tests: the shared scratch directory, file reader and
// program runner with the host tests' choices, and little-endian and
// big-endian words of the files the host writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace host_test {

using test_support::read_file;
using test_support::run_options;
using test_support::run_result;
using test_support::temp_dir;

// The host tests run tools found through PATH (ffmpeg, xdotool, python3,
// or the program given by its path) and read both output streams, which are
// written to child.out and child.err in dir. extra_env holds "NAME=value"
// entries that replace or add to our environment.
inline run_options host_run_options(const std::string& dir, const std::vector<std::string>& extra_env = {}) {
    return {.search_path = true, .out = test_support::stream_to::result, .extra_env = extra_env, .capture_dir = dir};
}

inline run_result run_program(const std::vector<std::string>& args, const std::string& dir,
                              const std::vector<std::string>& extra_env = {}) {
    return test_support::run_program(args, host_run_options(dir, extra_env));
}

inline bool exited_zero(const run_result& result) { return result.exit_code == 0; }

inline uint32_t u32_le(const std::vector<uint8_t>& bytes, size_t offset) {
    return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
           uint32_t(bytes[offset + 3]) << 24;
}

inline uint32_t u32_be(const std::vector<uint8_t>& bytes, size_t offset) {
    return uint32_t(bytes[offset]) << 24 | uint32_t(bytes[offset + 1]) << 16 | uint32_t(bytes[offset + 2]) << 8 |
           uint32_t(bytes[offset + 3]);
}

}  // namespace host_test
