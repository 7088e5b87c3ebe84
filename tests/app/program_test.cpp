// The built program run as a child process: exit codes, the usage text, the
// start-up failure messages in their order, and a short headless run of the
// minimal ROM set with its banner and screenshot lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "app_test_support.h"

namespace {

// The entry point count is that of the routines this build links, which
// come from whichever ROM set the build translated.
const std::regex BANNER("\\[quorvel\\] bwbrawl3: [0-9]+ recompiled entry points(, interpreter only)?\n");

// The text without the warning of a build whose routines were translated
// from another ROM set than the one run.
std::string without_routine_warning(const std::string& err) {
    const std::string warning =
        "warning: the recompiled routines were made for another ROM set; running interpreter only\n";
    // Searching backwards from position 0 can match at the very start of the text and nowhere
    // else, so this is a starts-with test. A warning further down stays in place.
    return err.rfind(warning, 0) == 0 ? err.substr(warning.size()) : err;
}

// Where the banner line starts in the text, or npos.
size_t banner_at(const std::string& err) {
    // The match keeps iterators into err, so it must not outlive that string; a plain offset is
    // returned instead.
    std::smatch found;
    if (!std::regex_search(err, found, BANNER)) return std::string::npos;
    // position() is signed; the cast makes it comparable with the results of find and with npos.
    // It cannot be negative once the search has matched.
    return (size_t)found.position(0);
}
// A plain char array, so table rows that append it to a literal wrap it in std::string first: two
// arrays cannot be joined with +.
const char MISSING_SUMMARY[] = "error: missing ROM files; see docs/running.md for the expected set\n";

// Taken by value, so that the program path can be put in front as argv[0] without changing the
// caller's list.
run_result run_quorvel(std::vector<std::string> args) {
    args.insert(args.begin(), quorvel_binary());
    return run_program(args);
}

// A copy of the minimal ROM set that a test may damage.
void copy_minimal_set(const temp_dir& dir) {
    // The target directory exists already, so the contents of the set land directly in it and the
    // shared set is never the one damaged.
    std::filesystem::copy(minimal_romset(), dir.path(), std::filesystem::copy_options::recursive);
}

// Cuts the file, or lengthens it with zero bytes when size is beyond its present end.
void resize_file(const temp_dir& dir, const std::string& name, uintmax_t size) {
    std::filesystem::resize_file(dir.file(name), size);
}

}  // namespace

TEST(Program, CommandLineExitCodes) {
    struct case_ {
        std::vector<std::string> args;
        int exit_code;
    };
    // Arguments count in order and the first decisive one wins: -h before --bogus exits with 0,
    // --bogus before --help with 2. Option names are matched by exact case and dashes, and a
    // value-taking option without its value, or with half of it as in "5", is a usage error.
    const case_ cases[] = {
        {{"--help"}, 0},
        {{"-h", "--bogus"}, 0},
        {{"--headless", "--help"}, 0},
        {{"--bogus", "--help"}, 2},
        {{"--Headless"}, 2},
        {{"--headless=1"}, 2},
        {{"-help"}, 2},
        {{"roms"}, 2},
        {{"--frames"}, 2},
        {{"--screenshot", "5"}, 2},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.args[0]);
        run_result result = run_quorvel(c.args);
        EXPECT_EQ(result.exit_code, c.exit_code);
        // The whole of standard error is compared: asked for or provoked by a mistake, the usage
        // text is the same and no separate message goes with it.
        EXPECT_EQ(result.err, usage_for(quorvel_binary()));
    }
}

TEST(Program, EveryMissingFileIsNamedThenTheSummary) {
    temp_dir empty;
    run_result result = run_quorvel({"--headless", "--rom-path", empty.path()});
    EXPECT_EQ(result.exit_code, 1);
    std::string expected;
    // The order matters, since the full text is compared: program files, system files, sprite
    // pairs, then the two remaining game files. Sample ROMs are not in the list, because the run
    // ends before one is reported.
    for (const char* name : {"417-p1.p1", "417-sp2.sp2", "sysrom-e2.bin", "sysglyph.bin", "syssnd.bin",
                             "syszoom.bin", "417-c1.c1", "417-c2.c2", "417-c3.c3", "417-c4.c4", "417-c5.c5",
                             "417-c6.c6", "417-s1.s1", "417-m1.m1"}) {
        expected += "error: cannot open " + empty.path() + "/" + name + "\n";
    }
    EXPECT_EQ(result.err, expected + MISSING_SUMMARY);
}

TEST(Program, SetUpFailuresOfADamagedSet) {
    struct case_ {
        const char* what;
        std::function<void(const temp_dir&)> damage;
        std::vector<std::string> extra_args;
        std::string expected_err;  // DIR stands for the set's directory
    };
    // The summary line follows failures of the game's program and sprite files, but not those of
    // the system ROM, a sample ROM or the script. The short sizes sit just under the limit:
    // 1048575 is one byte less than 1 MB, 131071 one less than 128 KB.
    const case_ cases[] = {
        {"two sprite files missing",
         [](const temp_dir& d) {
             std::filesystem::remove(d.file("417-c3.c3"));
             std::filesystem::remove(d.file("417-c4.c4"));
         },
         {},
         "error: cannot open DIR/417-c3.c3\nerror: cannot open DIR/417-c4.c4\n" + std::string(MISSING_SUMMARY)},
        {"a sprite file of two pairs missing",
         [](const temp_dir& d) {
             // One file from each of two pairs: the second message shows that loading goes on
             // after the first pair has failed.
             std::filesystem::remove(d.file("417-c3.c3"));
             std::filesystem::remove(d.file("417-c5.c5"));
         },
         {},
         "error: cannot open DIR/417-c3.c3\nerror: cannot open DIR/417-c5.c5\n" + std::string(MISSING_SUMMARY)},
        {"both program files missing",
         [](const temp_dir& d) {
             std::filesystem::remove(d.file("417-p1.p1"));
             std::filesystem::remove(d.file("417-sp2.sp2"));
         },
         {},
         "error: cannot open DIR/417-p1.p1\nerror: cannot open DIR/417-sp2.sp2\n" + std::string(MISSING_SUMMARY)},
        {"sprite pair of unequal lengths",
         [](const temp_dir& d) {
             // Both files open, but 4096 and 2048 bytes cannot be paired. The mismatch has no
             // message of its own, so the summary stands alone.
             d.write("417-c1.c1", std::string(4096, '\0'));
             d.write("417-c2.c2", std::string(2048, '\0'));
         },
         {},
         MISSING_SUMMARY},
        {"short program file", [](const temp_dir& d) { resize_file(d, "417-p1.p1", 1048575); }, {},
         "error: 417-p1.p1 is smaller than the layout expects\n" + std::string(MISSING_SUMMARY)},
        {"short system ROM", [](const temp_dir& d) { resize_file(d, "sysrom-e2.bin", 131071); }, {},
         "error: sysrom-e2.bin is not a 128 KB system ROM\n"},
        {"short system ROM named by --bios",
         [](const temp_dir& d) {
             // The set's own system ROM stays whole, so the failure can come only from the file
             // that --bios names. 65536 bytes is half the required size.
             std::filesystem::copy_file(d.file("sysrom-e2.bin"), d.file("other.bin"));
             resize_file(d, "other.bin", 65536);
         },
         {"--bios", "other.bin"}, "error: other.bin is not a 128 KB system ROM\n"},
        {"missing sample ROM", [](const temp_dir& d) { std::filesystem::remove(d.file("417-v2.v2")); }, {},
         "error: cannot open DIR/417-v2.v2\n"},
        {"script with an unknown button, before any ROM is looked at",
         [](const temp_dir& d) {
             d.write("script.txt", "# start the game\n10 start\n20 kick\n");
             // With a program file gone as well, a message about the script alone proves that the
             // script is read first.
             std::filesystem::remove(d.file("417-p1.p1"));
         },
         {"--input", "DIR/script.txt"}, "DIR/script.txt:3: unknown button 'kick'\n"},
        {"unreadable script", [](const temp_dir&) {}, {"--input", "DIR/none.txt"},
         "error: cannot open DIR/none.txt\n"},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir set;
        copy_minimal_set(set);
        c.damage(set);
        std::vector<std::string> args = {"--headless", "--frames", "1", "--rom-path", set.path()};
        for (std::string arg : c.extra_args) {
            if (size_t at = arg.find("DIR"); at != std::string::npos) arg.replace(at, 3, set.path());
            args.push_back(arg);
        }
        std::string expected = c.expected_err;
        // Repeated until no DIR is left, as some messages name two files of the set.
        for (size_t at; (at = expected.find("DIR")) != std::string::npos;) expected.replace(at, 3, set.path());

        run_result result = run_quorvel(args);
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(result.err, expected);
    }
}

TEST(Program, SystemFilesComeFromTheBiosPath) {
    // The game's files in one directory, the system's in another; a system ROM
    // longer than 128 KB is accepted.
    temp_dir game, system;
    copy_minimal_set(game);
    for (const char* name : {"sysrom-e2.bin", "sysglyph.bin", "syssnd.bin", "syszoom.bin"}) {
        // Moved, not copied: the second run below relies on the game directory no longer holding
        // them.
        std::filesystem::rename(game.file(name), system.file(name));
    }
    resize_file(system, "sysrom-e2.bin", 131073);

    run_result result =
        run_quorvel({"--headless", "--frames", "1", "--rom-path", game.path(), "--bios-path", system.path()});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_NE(banner_at(result.err), std::string::npos) << result.err;

    // Without --bios-path the system files are looked for under --rom-path, so the message names
    // the game directory.
    result = run_quorvel({"--headless", "--frames", "1", "--rom-path", game.path()});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.err.find("error: cannot open " + game.path() + "/sysrom-e2.bin\n"), std::string::npos);
}

TEST(Program, HeadlessRunOfTheMinimalSet) {
    temp_dir out;
    std::string a = out.file("a.png"), b = out.file("b.png"), never = out.file("never.png");
    // Three frames are numbered 0 to 2, so 99 is out of reach. The requests are given out of frame
    // order, and a.png is asked for at both frame 0 and frame 2.
    run_result result =
        run_quorvel({"--headless", "--frames", "3", "--rom-path", minimal_romset(), "--screenshot", "2:" + a,
                     "--screenshot", "99:" + never, "--screenshot", "2:" + b, "--screenshot", "0:" + a});
    // The screenshot of a frame not reached is a failed output.
    EXPECT_EQ(result.exit_code, 1) << result.err;

    // The banner before any frame; the screenshot lines in frame order and,
    // within a frame, in command-line order; the frame not reached named
    // after the last frame, before the summary, and written nowhere.
    size_t banner = banner_at(result.err);
    size_t frame0 = result.err.find("[quorvel] frame 0 -> " + a + "\n");
    size_t frame2a = result.err.find("[quorvel] frame 2 -> " + a + "\n");
    size_t frame2b = result.err.find("[quorvel] frame 2 -> " + b + "\n");
    size_t not_reached = result.err.find("error: frame 99 was never reached; no screenshot " + never + "\n");
    size_t summary = result.err.find("[exec] native blocks ");
    // npos is larger than any offset, so a missing line could pass as the later one in the
    // comparisons below; these checks stop the test first.
    ASSERT_NE(banner, std::string::npos) << result.err;
    ASSERT_NE(frame0, std::string::npos) << result.err;
    ASSERT_NE(frame2a, std::string::npos) << result.err;
    ASSERT_NE(frame2b, std::string::npos) << result.err;
    ASSERT_NE(not_reached, std::string::npos) << result.err;
    EXPECT_LT(banner, frame0);
    EXPECT_LT(frame0, frame2a);
    EXPECT_LT(frame2a, frame2b);
    EXPECT_LT(frame2b, not_reached);
    EXPECT_LT(not_reached, summary);
    EXPECT_FALSE(std::filesystem::exists(never));
    // The first "error" in the text must be the line about frame 99, and the next check allows no
    // second one.
    EXPECT_EQ(result.err.find("error"), not_reached) << result.err;
    EXPECT_EQ(result.err.find("error", not_reached + 1), std::string::npos) << result.err;
}

TEST(Program, ZeroFramesStillStartsAndEnds) {
    // A value that is not a number behaves as 0 and is not a usage error.
    for (const char* frames : {"0", "abc"}) {
        SCOPED_TRACE(frames);
        run_result result =
            run_quorvel({"--headless", "--frames", frames, "--rom-path", minimal_romset(), "--screenshot", "0:x.png"});
        // Frame 0 is never run, so its screenshot is never taken.
        EXPECT_EQ(result.exit_code, 1) << result.err;
        // Offset 0 means that nothing but the optional warning comes before the banner.
        EXPECT_EQ(banner_at(without_routine_warning(result.err)), 0u) << result.err;
        // The prefix without a number matches a screenshot line of whichever frame.
        EXPECT_EQ(result.err.find("[quorvel] frame"), std::string::npos);
        EXPECT_NE(result.err.find("error: frame 0 was never reached; no screenshot x.png\n"), std::string::npos)
            << result.err;
        EXPECT_NE(result.err.find("[exec] native blocks "), std::string::npos) << result.err;
    }
}
