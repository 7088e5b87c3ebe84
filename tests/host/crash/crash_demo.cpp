// A small program that installs the crash report and then crashes on purpose
// through a few named functions, in the way its first argument asks:
//   segv    null write three calls deep    deep   the same 40 calls deep
//   fpe     integer division by zero       ill    jump into code without symbols
//   bus     read of a mapped page past the end of its file
//   overflow  endless recursion until the stack runs out
//   abort   abort(), which is no crash and gets no report
// It prints "fault line N" (the line of the faulting statement) on standard
// output first, so the test can check the reported file and line.
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/host.h"

// GCC's noipa also keeps its interprocedural passes from reshaping the
// frames; clang has no such attribute, and noinline keeps the frames there.
#if defined(__clang__)
#define NO_INLINE __attribute__((noinline))
#else
#define NO_INLINE __attribute__((noinline, noipa))
#endif

extern "C" {

volatile int* crash_target = nullptr;
volatile int crash_divisor = 0;
int crash_sink;

NO_INLINE void crash_level_three(int value) {
    printf("fault line %d\n", __LINE__ + 2);
    fflush(stdout);
    *crash_target = value;
    asm volatile("" ::: "memory");
}

NO_INLINE void crash_level_two(int value) {
    crash_level_three(value + 1);
    asm volatile("" ::: "memory");
}

NO_INLINE void crash_level_one(int value) {
    crash_level_two(value + 1);
    asm volatile("" ::: "memory");
}

NO_INLINE void crash_recurse(int depth) {
    if (depth > 0) crash_recurse(depth - 1);
    else crash_level_three(depth);
    asm volatile("" ::: "memory");
}

volatile int crash_overflow_limit = 1 << 30;  // never reached: the stack runs out first

NO_INLINE int crash_overflow(int depth) {
    volatile char pad[256];
    pad[0] = char(depth);
    if (depth >= crash_overflow_limit) return pad[0];
    return crash_overflow(depth + 1) + pad[0];
}

NO_INLINE void crash_divide(int value) {
    crash_sink = value / crash_divisor;
    asm volatile("" ::: "memory");
}

NO_INLINE void crash_in_anonymous_code() {
    // ud2 in an executable page that belongs to no module.
    void* page = mmap(nullptr, 4096, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) exit(3);
    const unsigned char ud2[] = {0x0F, 0x0B};
    memcpy(page, ud2, sizeof ud2);
    reinterpret_cast<void (*)()>(page)();
    asm volatile("" ::: "memory");
}

NO_INLINE void crash_bus_error() {
    FILE* empty = tmpfile();
    if (!empty) exit(3);
    volatile char* mapped =
        static_cast<volatile char*>(mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE, fileno(empty), 0));
    if (mapped == MAP_FAILED) exit(3);
    crash_sink = mapped[0];
    asm volatile("" ::: "memory");
}
}

int main(int argc, char** argv) {
    crash_report_install();
    const char* mode = argc > 1 ? argv[1] : "segv";
    if (!strcmp(mode, "segv")) crash_level_one(1);
    else if (!strcmp(mode, "deep")) crash_recurse(40);
    else if (!strcmp(mode, "fpe")) crash_divide(7);
    else if (!strcmp(mode, "ill")) crash_in_anonymous_code();
    else if (!strcmp(mode, "bus")) crash_bus_error();
    else if (!strcmp(mode, "overflow")) crash_sink = crash_overflow(0);
    else if (!strcmp(mode, "abort")) abort();
    return 0;
}
