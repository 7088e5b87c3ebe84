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
