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
# How long the X server and the window manager may take to start: a loaded
# machine can be slow, and a long wait costs nothing when they are quick.
start_limit=60

xvfb_pid=""
wm_pid=""
scratch=""
# Each step on its own: one that finds its process gone already must not
# stop the others (set -e holds in the trap too).
cleanup() {
    if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null || true; fi
    # Gone before we return, so that a run that follows at once does not
    # meet a server that is still closing down.
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true; fi
    if [ -n "$scratch" ]; then rm -rf "$scratch"; fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# Asks until the command succeeds, or the process ($1) has ended or the time
# is up: 1 then.
wait_for() {
    pid=$1
    shift
    tries=$((start_limit * 10))
    until "$@" >/dev/null 2>&1; do
        kill -0 "$pid" 2>/dev/null || return 1
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

display_written() { grep -q '^[0-9][0-9]*$' "$scratch/display"; }

# A window manager has taken the screen: the root window names its check
# window, and that window names itself.
window_manager_ready() {
    check=$(xprop -root _NET_SUPPORTING_WM_CHECK | sed -n 's/.*window id # //p')
    [ -n "$check" ] && xprop -id "$check" _NET_SUPPORTING_WM_CHECK | grep -q "window id # $check\$"
}

start_x_server() {
    for tool in openbox xprop; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "error: $tool is not installed (tools/install-deps.sh installs it)" >&2
            exit 1
        fi
    done
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-x.XXXXXX")
    # The server picks a free display itself and writes its number once it
    # takes connections. -noreset: the server stays as it is when its last
    # client leaves, as our checks do before openbox holds a connection.
    Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
    xvfb_pid=$!
    if ! wait_for "$xvfb_pid" display_written; then
        echo "error: the X server (Xvfb) ended or gave no display within $start_limit s; its messages:" >&2
        cat "$scratch/xvfb.log" >&2
        exit 1
    fi
    export DISPLAY=":$(cat "$scratch/display")"
    if ! wait_for "$xvfb_pid" xprop -root; then
        echo "error: the X server (Xvfb) on $DISPLAY ended or did not answer within $start_limit s" >&2
        exit 1
    fi
    openbox >"$scratch/openbox.log" 2>&1 &
    wm_pid=$!
    if ! wait_for "$wm_pid" window_manager_ready; then
        echo "error: the window manager (openbox) ended or did not take the screen $DISPLAY within $start_limit s; its messages:" >&2
        cat "$scratch/openbox.log" >&2
        exit 1
    fi
}

if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null 2>&1; then
    start_x_server
fi

status=0
ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@" || status=$?

# The suites on files we did not write are registered only where their folders
# were found: say under the results which ran and which did not.
if [ -f "$build/external_suites.txt" ]; then
    cat "$build/external_suites.txt"
fi
exit "$status"
