#!/bin/sh
# Runs every CTest test of a build directory, then names the external test
# suites that were registered and those skipped. Tests of the window need an X
# server: when none is given in DISPLAY, a private Xvfb is started for the run,
# with a window manager (openbox) so that fullscreen windows and keyboard focus
# behave as on a desktop.
set -eu
build=${1:-build/release}
shift || true
jobs=$(nproc)

xvfb_pid=""
wm_pid=""
cleanup() {
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    true
}
trap cleanup EXIT INT TERM

if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null 2>&1; then
    display=":$(( $$ % 500 + 100 ))"
    Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY="$display"
    sleep 1
    if command -v openbox >/dev/null 2>&1; then
        openbox >/dev/null 2>&1 &
        wm_pid=$!
        sleep 1
    fi
fi

status=0
ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@" || status=$?

# The suites on files we did not write are registered only where their folders
# were found: say under the results which ran and which did not.
if [ -f "$build/external_suites.txt" ]; then
    cat "$build/external_suites.txt"
fi
exit "$status"
