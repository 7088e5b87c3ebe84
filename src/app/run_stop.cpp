// Ending a run early without losing its output: Ctrl-C or a SIGTERM (how a
// user ends a headless run without --frames), and failures deep in the
// system that the run cannot go on with, only ask the frame loop to stop
// after the frame in progress. The end of the run then finishes the output
// files and prints the summary as after a quit from the window.
#include <signal.h>

#include "app/app_internal.h"

volatile sig_atomic_t run_stop_pending;  // 1: end the run after the frame in progress
volatile sig_atomic_t run_stop_failed;   // 1: a failure asked for it; the exit status is 1

// --- signals ---

static void stop_signal_handler(int signal_number) {
    if (run_stop_pending) {
        // Asked twice: the user wants out now, whatever is left unfinished.
        signal(signal_number, SIG_DFL);
        raise(signal_number);
        return;
    }
    run_stop_pending = 1;
}

// --- public ---

void run_catch_stop_signals() {
    struct sigaction action = {};
    action.sa_handler = stop_signal_handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // writes of the output files carry on
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A reader of standard error or of the recording pipe that has gone must
    // cost only that stream: its writes fail and the run goes on to finish
    // the other outputs.
    signal(SIGPIPE, SIG_IGN);
    // The same for a file-size limit (ulimit -f): a write past it fails with
    // EFBIG, as on a full disk, instead of killing the process with the WAV
    // header unwritten and the miss list's temporary file left behind.
    signal(SIGXFSZ, SIG_IGN);
}

void run_request_stop(int failed) {
    if (failed) run_stop_failed = 1;
    run_stop_pending = 1;
}
