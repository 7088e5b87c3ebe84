// The recording pipe: ffmpeg started as a child process (found through PATH,
// given an argument vector, never a shell), reading raw BGRA frames from its
// standard input and encoding them with libx264. Its exit status tells
// whether the file is complete.
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/host_internal.h"

extern char** environ;

constexpr const char* FFMPEG_NAME = "ffmpeg";
constexpr const char* DEFAULT_SEARCH_PATH = "/bin:/usr/bin";  // what the shell searches without PATH
// ffmpeg reads an output name with a leading '-' as an option and one with a
// ':' as a protocol; after this prefix every name is a plain file name.
constexpr const char FILE_PROTOCOL[] = "file:";

// --- state ---
static char ffmpeg_program[PATH_MAX];  // the ffmpeg found in PATH, or empty

// --- finding ffmpeg ---

static int is_executable_file(const char* path) {
    struct stat info;
    return stat(path, &info) == 0 && S_ISREG(info.st_mode) && access(path, X_OK) == 0;
}

// --- starting ---

static int spawn_with_stdin(int read_end, const char* output_name, pid_t* child) {
    // The output name is the last argument; nothing is split, quoted or expanded.
    char* const argv[] = {
        const_cast<char*>(FFMPEG_NAME),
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
        const_cast<char*>(output_name),
        nullptr,
    };

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0) return -1;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return -1;
    }
    // We ignore SIGPIPE and SIGXFSZ ourselves; ignored signals survive exec,
    // so give the child their defaults back.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    int result = posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Its own process group: Ctrl-C in the terminal reaches only us, and we
    // end the recording by closing the pipe, after the last frame. ffmpeg
    // stopped by the signal itself would lose those frames and fail.
    if (result == 0) result = posix_spawnattr_setpgroup(&attributes, 0);
    if (result == 0) result = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    if (result == 0) result = posix_spawn_file_actions_adddup2(&actions, read_end, STDIN_FILENO);
    if (result == 0) result = posix_spawn(child, ffmpeg_program, &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? 0 : -1;
}

// --- public ---

int ffmpeg_locate() {
    ffmpeg_program[0] = '\0';
    const char* search = getenv("PATH");
    if (!search) search = DEFAULT_SEARCH_PATH;
    const size_t name_length = strlen(FFMPEG_NAME);
    for (const char* entry = search;; entry++) {
        const char* end = strchr(entry, ':');
        size_t length = end ? size_t(end - entry) : strlen(entry);
        // An empty entry is the current directory.
        const char* directory = length ? entry : ".";
        if (length == 0) length = 1;
        if (length + 1 + name_length < sizeof ffmpeg_program) {
            memcpy(ffmpeg_program, directory, length);
            ffmpeg_program[length] = '/';
            memcpy(ffmpeg_program + length + 1, FFMPEG_NAME, name_length + 1);
            if (is_executable_file(ffmpeg_program)) return 0;
        }
        if (!end) break;
        entry = end;
    }
    ffmpeg_program[0] = '\0';
    return -1;
}

FILE* ffmpeg_pipe_open(const char* output_path, pid_t* child) {
    // A reader that has gone (ffmpeg died) must only end the recording, not
    // the run: writes then fail with EPIPE instead of raising the signal.
    signal(SIGPIPE, SIG_IGN);
    if (!ffmpeg_program[0] && ffmpeg_locate() != 0) return nullptr;

    size_t name_size = sizeof FILE_PROTOCOL + strlen(output_path);
    char* output_name = static_cast<char*>(malloc(name_size));
    if (!output_name) return nullptr;
    snprintf(output_name, name_size, "%s%s", FILE_PROTOCOL, output_path);

    // Both ends close on exec, so no later child keeps the pipe open and
    // ffmpeg sees the end of its input when we close our end.
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        free(output_name);
        return nullptr;
    }
    int spawned = spawn_with_stdin(ends[0], output_name, child);
    free(output_name);
    close(ends[0]);
    if (spawned != 0) {
        close(ends[1]);
        return nullptr;
    }
    FILE* stream = fdopen(ends[1], "wb");
    if (!stream) {
        close(ends[1]);
        waitpid(*child, nullptr, 0);
        return nullptr;
    }
    return stream;
}

int ffmpeg_pipe_close(FILE* pipe, pid_t child, const char* output_path, int frames_lost) {
    // The frames still buffered go out here; a reader that has gone loses them.
    if (fclose(pipe) != 0) frames_lost = 1;
    int status = 0;
    pid_t waited;
    while ((waited = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
    }
    if (waited != child) {
        fprintf(stderr, "error: recording %s failed: ffmpeg could not be waited for\n", output_path);
        return -1;
    }
    if (WIFSIGNALED(status)) {
        fprintf(stderr, "error: recording %s failed: ffmpeg ended by signal %d\n", output_path, WTERMSIG(status));
        return -1;
    }
    if (WEXITSTATUS(status) != 0) {
        fprintf(stderr, "error: recording %s failed: ffmpeg exited with status %d\n", output_path,
                WEXITSTATUS(status));
        return -1;
    }
    if (frames_lost) {
        fprintf(stderr, "error: recording %s failed: ffmpeg stopped reading frames\n", output_path);
        return -1;
    }
    return 0;
}
