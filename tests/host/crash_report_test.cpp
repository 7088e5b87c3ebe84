// The crash report, seen from outside: a small program of ours installs it
// and crashes on purpose; its standard error must hold the header line with
// the signal number and the symbolic frames, and it must die by the signal.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "host_test_util.h"

using namespace host_test;

namespace {

// Each test runs the crash program as a child in a scratch directory and judges it by its wait
// status and captured stderr. crash() starts it, killed_by() checks the signal, and frames_of()
// cuts the header off so that frames[0] is the innermost frame.
class CrashReport : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.empty());
        rlimit no_core = {0, 0};  // the crashes here are expected: no core files
        // Resource limits are inherited by child processes, so setting the limit here covers the
        // programs the tests start.
        setrlimit(RLIMIT_CORE, &no_core);
    }

    // The mode becomes the program's first argument, and env adds or replaces variables for that
    // run, such as PATH.
    run_result crash(const char* mode, const std::vector<std::string>& env = {}) {
        return run_program({CRASH_DEMO_PATH, mode}, dir, env);
    }
    static std::vector<std::string> lines_of(const std::string& text) {
        std::vector<std::string> lines;
        std::stringstream in(text);
        std::string line;
        while (std::getline(in, line)) lines.push_back(line);
        return lines;
    }
    // The frame lines: everything after the header.
    static std::vector<std::string> frames_of(const std::string& err) {
        std::vector<std::string> lines = lines_of(err), frames;
        // The header takes two lines, the empty one and the one with the signal, so frames start
        // at index 2. A shorter output gives an empty list, which is why the tests check the size
        // before indexing.
        for (size_t i = 0; i < lines.size(); i++)
            if (i >= 2) frames.push_back(lines[i]);
        return frames;
    }
    static bool killed_by(const run_result& r, int signal_number) {
        // A status of -1 is no wait status, so it is ruled out before the macros decode it.
        return r.status != -1 && WIFSIGNALED(r.status) && WTERMSIG(r.status) == signal_number;
    }
    // Members are initialized in the order they are declared, so scratch must stay above dir,
    // which takes its path.
    temp_dir scratch{"quorvel-host"};
    std::string dir = scratch.path();
};

// Groups are the function, the path and the line number. The path group is greedy, so the last
// colon is the one that splits off the number.
const std::regex LINE_FRAME("  ([A-Za-z_][A-Za-z0-9_:]*)  (/.+):([0-9]+)");  // the path may hold blanks
// The form without file and line: a symbol, then the displacement in hex. The name must be an
// identifier, so a frame printed as ? does not match.
const std::regex SYMBOL_FRAME("  ([A-Za-z_][A-Za-z0-9_]*)\\+0x([0-9a-f]+)");

TEST_F(CrashReport, AccessViolationNamesTheFunctionsWithFileAndLine) {
    run_result r = crash("segv");
    EXPECT_TRUE(killed_by(r, SIGSEGV)) << r.status;
    // The header: an empty line, then the signal number as an 8-digit code.
    EXPECT_TRUE(std::regex_search(r.err, std::regex("^\n\\*\\*\\* crash: exception 0000000B at 0x[0-9a-f]+\n"))) << r.err;
    std::vector<std::string> frames = frames_of(r.err);
    ASSERT_GE(frames.size(), 4u) << r.err;
    // Innermost call first, the reverse of the order in which the program calls them.
    const char* expected[] = {"crash_level_three", "crash_level_two", "crash_level_one", "main"};
    for (int i = 0; i < 4; i++) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(frames[i], match, LINE_FRAME)) << frames[i];
        EXPECT_EQ(match[1].str(), expected[i]);
        EXPECT_TRUE(match[2].str().ends_with("/crash_demo.cpp")) << frames[i];
        if (i == 0) {
            // The program prints the line of its faulting statement before it crashes, so the
            // expected number follows the source when that is edited.
            EXPECT_EQ("fault line " + match[3].str() + "\n", r.out);  // the faulting statement itself
        }
    }
    EXPECT_LE(frames.size(), 32u);
}

TEST_F(CrashReport, DeepStackPrintsExactlyThirtyTwoFrames) {
    run_result r = crash("deep");
    EXPECT_TRUE(killed_by(r, SIGSEGV));
    std::vector<std::string> frames = frames_of(r.err);
    // The recursion from 40 down to 0 makes 41 crash_recurse frames, plus crash_level_three and
    // main: more than 32, so the report must cut the list. After the first frame, the other 31 all
    // fall inside the recursion.
    ASSERT_EQ(frames.size(), 32u) << r.err;
    EXPECT_NE(frames[0].find("  crash_level_three  "), std::string::npos);
    for (size_t i = 1; i < frames.size(); i++) EXPECT_EQ(frames[i].rfind("  crash_recurse  ", 0), 0u) << frames[i];
}

TEST_F(CrashReport, StackOverflowIsReportedFromItsOwnStack) {
    // A handler running on the exhausted stack would fault again before printing, so getting a
    // header at all shows that the report has a stack of its own.
    run_result r = crash("overflow");
    EXPECT_TRUE(killed_by(r, SIGSEGV));
    EXPECT_EQ(r.err.rfind("\n*** crash: exception 0000000B at 0x", 0), 0u) << r.err;
    std::vector<std::string> frames = frames_of(r.err);
    ASSERT_EQ(frames.size(), 32u) << r.err;
    for (const std::string& frame : frames) EXPECT_EQ(frame.rfind("  crash_overflow  ", 0), 0u) << frame;
}

TEST_F(CrashReport, EachFatalSignalIsReportedWithItsNumber) {
    struct signal_case {
        const char* mode;
        int signal_number;
        const char* code;
        const char* first_frame;  // start of the first frame line
    };
    // The codes are the signal numbers in hex, padded to eight digits. SIGBUS is 7 on Linux for
    // x86 but differs on some other systems.
    const signal_case cases[] = {
        {"fpe", SIGFPE, "00000008", "  crash_divide  "},
        {"bus", SIGBUS, "00000007", "  crash_bus_error  "},
        // Code that belongs to no module: no name, no displacement.
        {"ill", SIGILL, "00000004", "  ?+0x0"},
    };
    for (const signal_case& c : cases) {
        SCOPED_TRACE(c.mode);
        run_result r = crash(c.mode);
        EXPECT_TRUE(killed_by(r, c.signal_number)) << r.status;
        EXPECT_EQ(r.err.rfind(std::string("\n*** crash: exception ") + c.code + " at 0x", 0), 0u) << r.err;
        std::vector<std::string> frames = frames_of(r.err);
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(frames[0].rfind(c.first_frame, 0), 0u) << frames[0];
    }
}

TEST_F(CrashReport, AbortIsNoCrash) {
    run_result r = crash("abort");
    // The signal still ends the program; only the report is absent.
    EXPECT_TRUE(killed_by(r, SIGABRT));
    EXPECT_EQ(r.err.find("*** crash"), std::string::npos) << r.err;
}

TEST_F(CrashReport, WithoutAddr2lineFramesFallBackToSymbolAndDisplacement) {
    // PATH names an empty directory: no addr2line to be found.
    run_result r = crash("segv", {"PATH=" + dir});
    EXPECT_TRUE(killed_by(r, SIGSEGV));
    std::vector<std::string> frames = frames_of(r.err);
    ASSERT_GE(frames.size(), 4u) << r.err;
    const char* expected[] = {"crash_level_three", "crash_level_two", "crash_level_one", "main"};
    for (int i = 0; i < 4; i++) {
        std::smatch match;
        // The whole line has to match, so a frame with a file and line would fail here.
        ASSERT_TRUE(std::regex_match(frames[i], match, SYMBOL_FRAME)) << frames[i];
        EXPECT_EQ(match[1].str(), expected[i]);
        EXPECT_NE(match[2].str(), "0") << "a frame inside a function lies past its start";
    }
}

TEST_F(CrashReport, HungAddr2lineDoesNotHoldTheReport) {
    std::string fake = dir + "/addr2line";
    FILE* script = fopen(fake.c_str(), "w");
    ASSERT_NE(script, nullptr);
    // With exec, sleep takes the place of the shell, so the process started as addr2line is itself
    // the one that stays silent.
    fputs("#!/bin/sh\nexec sleep 120\n", script);
    fclose(script);
    // Without execute permission the search through PATH would pass over the script.
    chmod(fake.c_str(), 0755);
    auto before = std::chrono::steady_clock::now();
    // The system directories stay in PATH so that the script can find sleep.
    run_result r = crash("segv", {"PATH=" + dir + ":/usr/bin:/bin"});
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    EXPECT_TRUE(killed_by(r, SIGSEGV));
    // The limit is half of the script's 120 seconds, so a report that waited for the script to
    // finish would fail here, while a slow machine still has room.
    EXPECT_LT(seconds, 60.0) << "the report waited for a child that never answers";
    std::vector<std::string> frames = frames_of(r.err);
    ASSERT_GE(frames.size(), 1u) << r.err;
    // With no answer from the child, the frame must still appear, in the form of symbol and
    // displacement.
    EXPECT_TRUE(std::regex_match(frames[0], SYMBOL_FRAME)) << frames[0];
}

}  // namespace
