#!/bin/sh
# Builds the libFuzzer targets (clang, -DQUORVEL_FUZZ=ON) in build/fuzz and
# runs each one briefly from the tiny seeds in fuzz/seeds plus a scratch
# corpus; any crash, leak, sanitizer report or timeout (60 s for one input,
# far above any real input: a shared machine can stall a process for seconds)
# fails the run.
#   tools/fuzz-smoke.sh [SECONDS_PER_TARGET]   (default 10)
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-10}
build=build/fuzz
jobs=${JOBS:-6}

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_FUZZ=ON >/dev/null
cmake --build "$build" -j "$jobs" --target fuzz_all

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for target in command_line input_script miss_list m68k_kit z80_core line_renderer; do
    corpus="$work/$target"
    mkdir -p "$corpus"
    seeds=""
    [ -d "fuzz/seeds/$target" ] && seeds="fuzz/seeds/$target"
    # -close_fd_mask=2: the code under test prints usage texts and messages;
    # libFuzzer keeps its own report channel.
    if "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 -max_len=8192 \
        -close_fd_mask=2 -print_final_stats=1 -artifact_prefix="$work/" "$corpus" $seeds \
        >"$work/$target.log" 2>&1; then
        echo "fuzz_$target: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$target.log" | grep -o '[0-9]*$') runs, no finding"
    else
        echo "fuzz_$target: FINDING"
        tail -n 60 "$work/$target.log"
        status=1
    fi
done
exit $status
