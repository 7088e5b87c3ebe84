// The recording pipe: ffmpeg started as a child process (found through PATH,
// given an argument vector, never a shell, so the output path reaches it as
// one argument whatever characters it holds), reading raw BGRA frames from its
// standard input and encoding them with libx264.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "host/host_internal.h"

extern char** environ;

static int spawn_with_stdin(int read_end, const char* output_path, pid_t* child) {
    // The output path is the last argument; nothing is split, quoted or expanded.
    char* const argv[] = {
        const_cast<char*>("ffmpeg"),
        const_cast<char*>("-loglevel"), const_cast<char*>("error"),
        const_cast<char*>("-y"),
        const_cast<char*>("-f"), const_cast<char*>("rawvideo"),
        const_cast<char*>("-pix_fmt"), const_cast<char*>("bgra"),
        const_cast<char*>("-s"), const_cast<char*>("320x224"),
        const_cast<char*>("-r"), const_cast<char*>("59.185606"),
        const_cast<char*>("-i"), const_cast<char*>("-"),
        const_cast<char*>("-vf"), const_cast<char*>("scale=640:448:flags=neighbor"),
        const_cast<char*>("-c:v"), const_cast<char*>("libx264"),
        const_cast<char*>("-pix_fmt"), const_cast<char*>("yuv420p"),
        const_cast<char*>("-crf"), const_cast<char*>("18"),
        const_cast<char*>(output_path),
        nullptr,
    };

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0) return -1;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return -1;
    }
    // We ignore SIGPIPE ourselves; ignored signals survive exec, so give the
    // child its default back.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    int result = posix_spawnattr_setsigdefault(&attributes, &defaults);
    if (result == 0) result = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    if (result == 0) result = posix_spawn_file_actions_adddup2(&actions, read_end, STDIN_FILENO);
    if (result == 0) result = posix_spawnp(child, "ffmpeg", &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? 0 : -1;
}

FILE* ffmpeg_pipe_open(const char* output_path, pid_t* child) {
    // A reader that has gone (ffmpeg died) must only end the recording, not
    // the run: writes then fail with EPIPE instead of raising the signal.
    signal(SIGPIPE, SIG_IGN);

    // Both ends close on exec, so no later child keeps the pipe open and
    // ffmpeg sees the end of its input when we close our end.
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return nullptr;
    if (spawn_with_stdin(ends[0], output_path, child) != 0) {
        close(ends[0]);
        close(ends[1]);
        return nullptr;
    }
    close(ends[0]);
    FILE* stream = fdopen(ends[1], "wb");
    if (!stream) {
        close(ends[1]);
        waitpid(*child, nullptr, 0);
        return nullptr;
    }
    return stream;
}

void ffmpeg_pipe_close(FILE* pipe, pid_t child) {
    fclose(pipe);
    if (child <= 0) return;
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
}
