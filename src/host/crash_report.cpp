// The crash report: when a signal that ends the process arrives (an access
// violation inside a recompiled routine, say), print one line naming it and a
// symbolic backtrace of at most 32 frames on standard error, then end the
// process by that same signal.
//
// Symbols: dladdr gives the module and the nearest exported symbol (the build
// links with -rdynamic); file and line come from the DWARF information through
// binutils' addr2line, started as a child without a shell and given a time
// limit. If addr2line is missing, fails or hangs, the frames are printed from
// dladdr alone. SIGABRT is left alone: an abort is a deliberate stop that has
// printed its own reason.
#include <dlfcn.h>
#include <elf.h>
#include <execinfo.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/host.h"

constexpr int REPORT_FRAMES_MAX = 32;
constexpr int UNWIND_FRAMES_MAX = 128;  // the handler's own frames come first
constexpr size_t ALT_STACK_BYTES = 64 * 1024;  // survives a stack overflow
constexpr size_t SYMBOL_NAME_MAX = 256;
constexpr size_t FILE_NAME_MAX = 512;
constexpr size_t ADDR2LINE_OUTPUT_MAX = 64 * 1024;
constexpr int ADDR2LINE_TIME_LIMIT_MS = 5000;
constexpr int CRASH_SIGNALS[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};

struct frame_symbol {
    void* pc;                         // as unwound (a return address past the first frame)
    const char* module;               // file of the module holding it, or null
    uintptr_t module_address;         // the address as the module's debug information counts it
    const char* exported_name;        // nearest dynamic symbol from dladdr, or null
    uintptr_t displacement;           // pc - that symbol's address
    char function[SYMBOL_NAME_MAX];   // from addr2line, "" when unknown
    char file[FILE_NAME_MAX];         // from addr2line, "" when no line information
    unsigned long line;
};

// --- state ---
static char alternate_stack[ALT_STACK_BYTES];  // the handler runs here, not on the faulting stack
static char addr2line_program[PATH_MAX];       // addr2line found in PATH at install, or ""
static char executable_path[PATH_MAX];         // /proc/self/exe resolved at install
static void* executable_base;                  // load address of the main program
static std::atomic<int> report_started;        // one report per process
static frame_symbol frames[REPORT_FRAMES_MAX];  // the frames of the one report
static char addr2line_output[ADDR2LINE_OUTPUT_MAX];
static char address_texts[REPORT_FRAMES_MAX][24];

// --- output without stdio's locks ---

static void write_all(const char* text, size_t length) {
    while (length > 0) {
        ssize_t n = write(STDERR_FILENO, text, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text += n;
        length -= size_t(n);
    }
}

static void write_line(const char* format, ...) __attribute__((format(printf, 1, 2)));
static void write_line(const char* format, ...) {
    char line[FILE_NAME_MAX + SYMBOL_NAME_MAX + 64];
    va_list arguments;
    va_start(arguments, format);
    int length = vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    if (length < 0) return;
    if (size_t(length) >= sizeof line) {
        length = int(sizeof line - 1);
        line[length - 1] = '\n';
    }
    write_all(line, size_t(length));
}

// --- install-time lookups (ordinary context, anything may be called) ---

static void find_addr2line() {
    const char* path = getenv("PATH");
    if (!path) path = "/usr/bin:/bin";
    while (*path) {
        const char* end = strchr(path, ':');
        size_t length = end ? size_t(end - path) : strlen(path);
        if (length > 0 && length + sizeof "/addr2line" < sizeof addr2line_program) {
            char candidate[PATH_MAX];
            memcpy(candidate, path, length);
            memcpy(candidate + length, "/addr2line", sizeof "/addr2line");
            if (access(candidate, X_OK) == 0) {
                memcpy(addr2line_program, candidate, strlen(candidate) + 1);
                return;
            }
        }
        if (!end) break;
        path = end + 1;
    }
}

// --- symbols ---

static void describe_frame(frame_symbol* frame, void* pc, bool faulting) {
    frame->pc = pc;
    frame->module = nullptr;
    frame->exported_name = nullptr;
    frame->displacement = 0;
    frame->function[0] = 0;
    frame->file[0] = 0;
    frame->line = 0;
    // A return address may already belong to the next function (a call as the
    // last instruction of a noreturn path): look up the call itself.
    uintptr_t lookup = uintptr_t(pc) - (faulting ? 0 : 1);
    Dl_info info;
    if (!dladdr(reinterpret_cast<void*>(lookup), &info)) return;
    if (info.dli_sname && info.dli_saddr) {
        frame->exported_name = info.dli_sname;
        frame->displacement = uintptr_t(pc) - uintptr_t(info.dli_saddr);
    }
    if (!info.dli_fbase) return;
    if (info.dli_fbase == executable_base && executable_path[0]) frame->module = executable_path;
    else if (info.dli_fname && info.dli_fname[0] == '/') frame->module = info.dli_fname;
    // Position-independent modules count addresses from their load address.
    const Elf64_Ehdr* elf = static_cast<const Elf64_Ehdr*>(info.dli_fbase);
    frame->module_address = elf->e_type == ET_DYN ? lookup - uintptr_t(info.dli_fbase) : lookup;
}

static int64_t milliseconds_now() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Runs addr2line on one module's addresses; the output goes to addr2line_output.
static size_t run_addr2line(const char* module, const int* indices, int count) {
    char* argv[REPORT_FRAMES_MAX + 8];
    int argc = 0;
    argv[argc++] = const_cast<char*>("addr2line");
    argv[argc++] = const_cast<char*>("-f");
    argv[argc++] = const_cast<char*>("-C");
    argv[argc++] = const_cast<char*>("-e");
    argv[argc++] = const_cast<char*>(module);
    for (int i = 0; i < count; i++) {
        snprintf(address_texts[i], sizeof address_texts[i], "0x%lx",
                 static_cast<unsigned long>(frames[indices[i]].module_address));
        argv[argc++] = address_texts[i];
    }
    argv[argc] = nullptr;

    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return 0;
    pid_t child = _Fork();  // unlike fork, safe inside a signal handler
    if (child < 0) {
        close(ends[0]);
        close(ends[1]);
        return 0;
    }
    if (child == 0) {
        int null_device = open("/dev/null", O_RDWR);
        if (null_device >= 0) {
            dup2(null_device, STDIN_FILENO);
            dup2(null_device, STDERR_FILENO);
        }
        dup2(ends[1], STDOUT_FILENO);
        execv(addr2line_program, argv);
        _exit(127);
    }
    close(ends[1]);

    size_t length = 0;
    int64_t deadline = milliseconds_now() + ADDR2LINE_TIME_LIMIT_MS;
    bool complete = false;
    while (length < sizeof addr2line_output - 1) {
        int64_t left = deadline - milliseconds_now();
        if (left <= 0) break;
        pollfd readable = {ends[0], POLLIN, 0};
        int ready = poll(&readable, 1, int(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        ssize_t n = read(ends[0], addr2line_output + length, sizeof addr2line_output - 1 - length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            complete = n == 0;
            break;
        }
        length += size_t(n);
    }
    close(ends[0]);
    if (!complete) kill(child, SIGKILL);  // a hung or runaway child must not hold the report
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!complete || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return 0;
    addr2line_output[length] = 0;
    return length;
}

// Copies one output line into out (at most size - 1 bytes); returns the next line.
static const char* take_line(const char* text, char* out, size_t size) {
    size_t i = 0;
    while (*text && *text != '\n') {
        if (i + 1 < size) out[i++] = *text;
        text++;
    }
    out[i] = 0;
    return *text == '\n' ? text + 1 : text;
}

// addr2line prints per address the function ("??" if unknown) and then
// "file:line" ("??:0" or "??:?" if unknown), maybe with " (discriminator n)".
static void read_addr2line_pair(const char** text, frame_symbol* frame) {
    char function[SYMBOL_NAME_MAX];
    char place[FILE_NAME_MAX];
    *text = take_line(*text, function, sizeof function);
    *text = take_line(*text, place, sizeof place);
    if (strcmp(function, "??") != 0) memcpy(frame->function, function, strlen(function) + 1);
    char* discriminator = strstr(place, " (discriminator");
    if (discriminator) *discriminator = 0;
    char* colon = strrchr(place, ':');
    if (!colon) return;
    *colon = 0;
    char* end = nullptr;
    unsigned long line = strtoul(colon + 1, &end, 10);
    if (end == colon + 1 || line == 0 || strcmp(place, "??") == 0) return;
    memcpy(frame->file, place, strlen(place) + 1);
    frame->line = line;
}

static void add_line_information(int count) {
    if (!addr2line_program[0]) return;
    int64_t started = milliseconds_now();
    bool done[REPORT_FRAMES_MAX] = {};
    for (int first = 0; first < count; first++) {
        if (done[first] || !frames[first].module) continue;
        // One child per module, with all of that module's addresses.
        int indices[REPORT_FRAMES_MAX];
        int n = 0;
        for (int i = first; i < count; i++) {
            if (!done[i] && frames[i].module && strcmp(frames[i].module, frames[first].module) == 0) {
                indices[n++] = i;
                done[i] = true;
            }
        }
        if (milliseconds_now() - started > ADDR2LINE_TIME_LIMIT_MS) return;
        if (run_addr2line(frames[first].module, indices, n) == 0) continue;
        const char* text = addr2line_output;
        for (int i = 0; i < n; i++) read_addr2line_pair(&text, &frames[indices[i]]);
    }
}

// --- the report ---

static void print_report(int signal_number, void* fault_pc) {
    write_line("\n*** crash: exception %08lX at %p\n", static_cast<unsigned long>(signal_number), fault_pc);

    // The walk starts in this handler; the frames below the signal trampoline
    // begin with the faulting function, whose address is the context's PC.
    void* unwound[UNWIND_FRAMES_MAX];
    int unwound_count = backtrace(unwound, UNWIND_FRAMES_MAX);
    int first = -1;
    for (int i = 0; i < unwound_count; i++) {
        if (unwound[i] == fault_pc) {
            first = i;
            break;
        }
    }
    void** walk = first >= 0 ? unwound + first : &fault_pc;
    int available = first >= 0 ? unwound_count - first : 1;

    int count = 0;
    while (count < available && count < REPORT_FRAMES_MAX && walk[count] != nullptr) {
        describe_frame(&frames[count], walk[count], count == 0);
        count++;
    }
    add_line_information(count);

    for (int i = 0; i < count; i++) {
        const frame_symbol& frame = frames[i];
        if (frame.file[0]) {
            const char* name = frame.function[0] ? frame.function : frame.exported_name ? frame.exported_name : "?";
            write_line("  %s  %s:%lu\n", name, frame.file, frame.line);
        } else if (frame.exported_name) {
            write_line("  %s+0x%llx\n", frame.exported_name, static_cast<unsigned long long>(frame.displacement));
        } else {
            write_line("  ?+0x0\n");
        }
    }
}

static void crash_signal_handler(int signal_number, siginfo_t*, void* context) {
    if (report_started.exchange(1) == 0) {
        const ucontext_t* fault = static_cast<const ucontext_t*>(context);
        void* fault_pc = reinterpret_cast<void*>(fault->uc_mcontext.gregs[REG_RIP]);
        // No stdio here: the fault may have come while stdio held its lock.
        print_report(signal_number, fault_pc);
    }
    // End by the same signal, with its default action, so the parent sees
    // what happened.
    signal(signal_number, SIG_DFL);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal_number);
    pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(signal_number);
    _exit(128 + signal_number);
}

// --- public ---

void crash_report_install() {
    find_addr2line();
    ssize_t length = readlink("/proc/self/exe", executable_path, sizeof executable_path - 1);
    executable_path[length > 0 ? length : 0] = 0;
    Dl_info self;
    if (dladdr(reinterpret_cast<void*>(&crash_report_install), &self)) executable_base = self.dli_fbase;
    // The first backtrace loads the unwinder, which must not happen inside the handler.
    void* warm_up[2];
    backtrace(warm_up, 2);

    stack_t stack = {};
    stack.ss_sp = alternate_stack;
    stack.ss_size = sizeof alternate_stack;
    sigaltstack(&stack, nullptr);

    struct sigaction action = {};
    action.sa_sigaction = crash_signal_handler;
    // One shot: a fault inside the report ends the process instead of recursing.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int crash_signal : CRASH_SIGNALS) sigaddset(&action.sa_mask, crash_signal);
    for (int crash_signal : CRASH_SIGNALS) sigaction(crash_signal, &action, nullptr);
}
