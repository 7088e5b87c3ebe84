// Helpers of the start-up tests: the shared temporary directory and program
// runner, and where the built program and its minimal ROM set are.
#pragma once

#include <string>

#include "support/test_support.h"

using test_support::run_program;
using test_support::run_result;
using test_support::temp_dir;

inline std::string quorvel_binary() { return QUORVEL_BINARY_DIR "/quorvel"; }
inline std::string minimal_romset() { return QUORVEL_BINARY_DIR "/roms/minimal"; }
