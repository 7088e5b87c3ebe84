// The built program against inputs that are not what they should be: a
// directory, a FIFO or a device where a file belongs, files far larger than
// anything the machine uses, a window scale outside 1-51, a miss list on a full
// disk, under a file-size limit, unreadable or behind symbolic links, and
// clock dates that do not exist. Each run has a time limit, so that a
// start-up or shutdown that blocks or reads forever fails instead of hanging
// the suite.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app_test_support.h"

namespace {

const char MISSING_SUMMARY[] = "error: missing ROM files; see docs/running.md for the expected set\n";
constexpr uint64_t MIB = 1 << 20;
constexpr int NOBODY = 65534;  // an unprivileged user and group

void copy_set(const std::string& from, const temp_dir& to) {
    std::filesystem::copy(from, to.path(), std::filesystem::copy_options::recursive);
}

// Puts something else in place of a file of the set.
void make_directory(const temp_dir& d, const std::string& name) {
    std::filesystem::remove(d.file(name));
    std::filesystem::create_directory(d.file(name));
}
void make_fifo(const temp_dir& d, const std::string& name) {
    std::filesystem::remove(d.file(name));
    ASSERT_EQ(mkfifo(d.file(name).c_str(), 0644), 0);
}
void make_sparse(const temp_dir& d, const std::string& name, uint64_t size) {
    std::filesystem::resize_file(d.file(name), size);
}

std::string with_dir(std::string text, const std::string& dir) {
    for (size_t at; (at = text.find("DIR")) != std::string::npos;) text.replace(at, 3, dir);
    return text;
}

std::string too_large(const std::string& path, uint64_t size, uint64_t limit) {
    return "error: " + path + " is too large (" + std::to_string(size) + " bytes; the limit is " +
           std::to_string(limit) + ")\n";
}

}  // namespace

// Start-up with something other than a plain file of sane size where a ROM
// file or the script belongs: each is named, the usual summary follows where
// the set is checked, and nothing blocks or exhausts memory.
TEST(HostileInputs, StartUpNamesWhatIsNoUsableFile) {
    struct case_ {
        const char* what;
        std::function<void(const temp_dir&)> prepare;
        std::vector<std::string> extra_args;  // DIR stands for the set's directory
        int exit_code;
        std::string expected_err;  // the whole text, or (exit code 0) a part of it
        long peak_memory_kb_max = 0;
    };
    const uint64_t rom_max = 64 * MIB, script_max = 16 * MIB;
    const case_ cases[] = {
        {"directory for a sprite file", [](const temp_dir& d) { make_directory(d, "417-c1.c1"); }, {}, 1,
         "error: DIR/417-c1.c1 is not a regular file\n" + std::string(MISSING_SUMMARY)},
        {"FIFO for the program file", [](const temp_dir& d) { make_fifo(d, "417-p1.p1"); }, {}, 1,
         "error: DIR/417-p1.p1 is not a regular file\n" + std::string(MISSING_SUMMARY)},
        {"FIFO for the system ROM", [](const temp_dir& d) { make_fifo(d, "sysrom-e2.bin"); }, {}, 1,
         "error: DIR/sysrom-e2.bin is not a regular file\n" + std::string(MISSING_SUMMARY)},
        {"directory for a sample ROM", [](const temp_dir& d) { make_directory(d, "417-v1.v1"); }, {}, 1,
         "error: DIR/417-v1.v1 is not a regular file\n"},
        {"sample ROM too large to be one", [&](const temp_dir& d) { make_sparse(d, "417-v2.v2", rom_max + 1); }, {},
         1, too_large("DIR/417-v2.v2", rom_max + 1, rom_max)},
        {"fix ROM too large to be one", [&](const temp_dir& d) { make_sparse(d, "417-s1.s1", 3 * rom_max); }, {}, 1,
         too_large("DIR/417-s1.s1", 3 * rom_max, rom_max) + MISSING_SUMMARY},
        // Far larger than the sprite region: refused by their lengths alone.
        {"sprite pair of 1 GB each",
         [](const temp_dir& d) {
             make_sparse(d, "417-c1.c1", 1024 * MIB);
             make_sparse(d, "417-c2.c2", 1024 * MIB);
         },
         {}, 1, MISSING_SUMMARY, 400 * 1024},
        // Only the layout's first megabyte is read.
        {"2 GB program file", [](const temp_dir& d) { make_sparse(d, "417-p1.p1", 2048 * MIB); }, {}, 0,
         "recompiled entry points", 400 * 1024},
        {"2 GB system ROM", [](const temp_dir& d) { make_sparse(d, "sysrom-e2.bin", 2048 * MIB); }, {}, 0,
         "recompiled entry points", 400 * 1024},
        {"endless script", [](const temp_dir&) {}, {"--input", "/dev/zero"}, 1,
         "error: /dev/zero is not a regular file\n"},
        {"script that is a FIFO", [](const temp_dir& d) { make_fifo(d, "script.txt"); }, {"--input", "DIR/script.txt"},
         1, "error: DIR/script.txt is not a regular file\n"},
        {"script that is a directory", [](const temp_dir&) {}, {"--input", "DIR"}, 1,
         "error: DIR is not a regular file\n"},
        {"script too large to be one",
         [&](const temp_dir& d) {
             d.write("script.txt", "10 start\n");
             make_sparse(d, "script.txt", script_max + 1);
         },
         {"--input", "DIR/script.txt"}, 1, too_large("DIR/script.txt", script_max + 1, script_max)},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir set;
        copy_set(minimal_romset(), set);
        c.prepare(set);
        std::vector<std::string> args = {"--headless", "--frames", "1", "--rom-path", set.path()};
        for (const std::string& arg : c.extra_args) args.push_back(with_dir(arg, set.path()));

        limited_result result = run_limited(quorvel_args(args));
        ASSERT_FALSE(result.timed_out);
        EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
        std::string expected = with_dir(c.expected_err, set.path());
        if (c.exit_code == 0) {
            EXPECT_NE(result.err.find(expected), std::string::npos) << result.err;
        } else {
            EXPECT_EQ(result.err, expected);
        }
        if (c.peak_memory_kb_max) {
            EXPECT_LT(result.peak_memory_kb, c.peak_memory_kb_max);
        }
    }
}

// A scale below 1 gives no picture; one above 51 a window wider than SDL
// makes, or one whose size does not even fit an int.
TEST(HostileInputs, WindowScaleWithoutAWindowIsABadCommandLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"0", "at least 1"},          {"-1", "at least 1"},         {"abc", "at least 1"},
        {"52", "at most 51"},         {"13421772", "at most 51"},   {"2147483647", "at most 51"},
        {"99999999999", "at most 51"},
    };
    for (const auto& [scale, bound] : cases) {
        SCOPED_TRACE(scale);
        limited_result result = run_limited(quorvel_args({"--headless", "--scale", scale, "--frames", "1"}));
        ASSERT_FALSE(result.timed_out);
        EXPECT_EQ(result.exit_code, 2);
        EXPECT_EQ(result.err, "error: --scale '" + std::string(scale) + "': the window scale must be a number of " +
                                  bound + "\n" + usage_for(quorvel_binary()));
    }
}

// Shutdown with a miss list that is no plain file, that cannot be read whole
// or that cannot be written whole: the run ends (and its WAV file is
// finished) and an old list stays exactly as it was, never cut to what fitted
// nor replaced by this run's addresses alone.
TEST(HostileInputs, MissListThatCannotBeMergedIsLeftAsItWas) {
    struct case_ {
        const char* what;
        std::string list;      // DIR stands for the scratch directory
        std::function<void(const temp_dir&)> prepare;
        child_setup child;
        std::string expected_line;
    };
    const uint64_t list_max = 16 * MIB;
    std::string old_list;
    for (uint32_t address = 0x000400; old_list.size() < 14000; address += 2) {
        char line[16];
        snprintf(line, sizeof line, "%06X\n", address);
        old_list += line;
    }
    const case_ cases[] = {
        {"endless device", "/dev/zero", [](const temp_dir&) {}, {}, "error: /dev/zero is not a regular file\n"},
        {"random device", "/dev/urandom", [](const temp_dir&) {}, {}, "error: /dev/urandom is not a regular file\n"},
        {"directory", "DIR/list", [](const temp_dir& d) { std::filesystem::create_directory(d.file("list")); }, {},
         "error: DIR/list is not a regular file\n"},
        // A regular file whose first read fails (EIO: nothing is mapped at address 0).
        {"list whose reading fails", "/proc/self/mem", [](const temp_dir&) {}, {},
         "error: cannot read /proc/self/mem\n"},
        {"list too large to be one", "DIR/list",
         [&](const temp_dir& d) {
             d.write("list", old_list);
             make_sparse(d, "list", list_max + 1);
         },
         {}, too_large("DIR/list", list_max + 1, list_max)},
        {"disk full while writing", "DIR/list", [&](const temp_dir& d) { d.write("list", old_list); },
         {.file_size_limit = 4096, .file_size_signal_ignored = true}, "error: cannot write DIR/list\n"},
        {"file-size limit (ulimit -f) while writing", "DIR/list",
         [&](const temp_dir& d) { d.write("list", old_list); }, {.file_size_limit = 4096},
         "error: cannot write DIR/list\n"},
        // Root reads a file of mode 0200 all the same: the run is made as another user.
        {"list its owner may write but not read", "DIR/list",
         [&](const temp_dir& d) {
             d.write("list", old_list);
             ASSERT_EQ(chown(d.file("list").c_str(), NOBODY, NOBODY), 0);
             ASSERT_EQ(chmod(d.file("list").c_str(), 0200), 0);
             ASSERT_EQ(chmod(d.path().c_str(), 0777), 0);
         },
         {.user = NOBODY}, "error: cannot open DIR/list\n"},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.child.user >= 0 && !can_run_as(c.child.user)) {
            printf("[  SKIPPED ] %s: the tests cannot run a program as user %d\n", c.what, c.child.user);
            continue;
        }
        temp_dir dir;
        c.prepare(dir);
        std::string list = with_dir(c.list, dir.path());
        bool is_device = list.rfind(dir.path(), 0) != 0;  // outside the scratch directory
        bool is_file = !is_device && std::filesystem::is_regular_file(list);
        std::vector<uint8_t> before = is_file ? test_support::read_file(list) : std::vector<uint8_t>();
        std::vector<std::string> args = {"--headless", "--frames", "2", "--rom-path", minimal_romset(),
                                         "--dump-misses", list};
        // A WAV file would not fit under the file-size limit.
        if (!c.child.file_size_limit) args.insert(args.end(), {"--wav", dir.file("run.wav")});

        limited_result result = run_limited(quorvel_args(args), c.child);
        ASSERT_FALSE(result.timed_out);
        EXPECT_EQ(result.exit_code, 0) << result.err;
        EXPECT_NE(result.err.find(with_dir(c.expected_line, dir.path())), std::string::npos) << result.err;
        if (!is_device) {
            if (is_file) {
                EXPECT_EQ(test_support::read_file(list), before);
            }
            EXPECT_EQ(std::filesystem::is_regular_file(list), is_file);
            // Nothing is left beside it.
            size_t entries = 0;
            for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
                entries += entry.path() != dir.file("run.wav");
            EXPECT_EQ(entries, 1u);
        }
        if (!c.child.file_size_limit) {
            // The WAV header counts every byte after its first eight: the file was finished.
            std::vector<uint8_t> wav = test_support::read_file(dir.file("run.wav"));
            ASSERT_GE(wav.size(), 44u);
            uint32_t riff_size = wav[4] | wav[5] << 8 | wav[6] << 16 | (uint32_t)wav[7] << 24;
            EXPECT_EQ(riff_size, wav.size() - 8);
        }
    }
}

// A miss list reached through symbolic links is merged into the file that
// they lead to, which is made when it is not there yet; every link stays a
// link. A relative target counts from its own link's folder.
TEST(HostileInputs, MissListThroughSymbolicLinksIsMergedIntoTheirTarget) {
    struct case_ {
        const char* what;
        // Link -> its target as written, DIR standing for the scratch directory.
        std::vector<std::pair<std::string, std::string>> links;
        const char* old_list;  // lists/misses.txt before the run, or null when it is not there
    };
    const case_ cases[] = {
        {"link to a list not made yet", {{"link", "lists/misses.txt"}}, nullptr},
        {"chain of links to a list not made yet", {{"link", "DIR/lists/hop"}, {"lists/hop", "misses.txt"}}, nullptr},
        {"link to an existing list", {{"link", "lists/misses.txt"}}, "000400\nC00010\n"},
    };
    // The demo set meets code without routines within its first frames, when
    // its own routines run it (with another set's, it would run
    // interpreter-only and record nothing).
    const std::vector<std::string> run = {QUORVEL_DEMO_ROUTINES_PROGRAM, "--headless", "--frames", "10",
                                          "--rom-path", QUORVEL_BINARY_DIR "/roms/demo"};
    const child_setup fixed_clock = {.env = {"VK_RTC=2024-02-29 13:45:07"}};
    auto lines_of = [](const std::string& text) {
        std::set<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) lines.insert(line + "\n");
        return lines;
    };
    temp_dir reference;
    std::vector<std::string> args = run;
    args.insert(args.end(), {"--dump-misses", reference.file("misses.txt")});
    limited_result reference_run = run_limited(args, fixed_clock);
    ASSERT_EQ(reference_run.exit_code, 0) << reference_run.err;
    ASSERT_EQ(reference_run.err.find("interpreter only"), std::string::npos) << reference_run.err;
    std::set<std::string> this_run = lines_of(test_support::read_text(reference.file("misses.txt")));
    ASSERT_FALSE(this_run.empty());

    for (const case_& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir dir;
        std::filesystem::create_directory(dir.file("lists"));
        if (c.old_list) dir.write("lists/misses.txt", c.old_list);
        for (const auto& [link, target] : c.links)
            std::filesystem::create_symlink(with_dir(target, dir.path()), dir.file(link));
        std::set<std::string> expected = this_run;
        if (c.old_list) expected.merge(lines_of(c.old_list));

        args = run;
        args.insert(args.end(), {"--dump-misses", dir.file("link")});
        limited_result result = run_limited(args, fixed_clock);
        EXPECT_EQ(result.exit_code, 0) << result.err;
        EXPECT_NE(result.err.find(dir.file("link") + " now lists " + std::to_string(expected.size()) + "\n"),
                  std::string::npos)
            << result.err;
        for (const auto& link : c.links) EXPECT_TRUE(std::filesystem::is_symlink(dir.file(link.first))) << link.first;
        std::string merged;
        for (const std::string& line : expected) merged += line;
        EXPECT_EQ(test_support::read_text(dir.file("lists/misses.txt")), merged);
        // No temporary file is left beside it: its folder holds the list and the links alone.
        for (const auto& entry : std::filesystem::directory_iterator(dir.file("lists"))) {
            std::string name = "lists/" + entry.path().filename().string();
            bool known = name == "lists/misses.txt";
            for (const auto& link : c.links) known = known || name == link.first;
            EXPECT_TRUE(known) << entry.path();
        }
    }
}

// The demo's boot screen shows the clock as "THU 2024-02-29 13:45:07" in
// 8 x 8 cells from column 12 of row 14: a date or time that does not exist
// shows the host's clock, exactly as no VK_RTC at all. The time of day is
// left out of the comparison, since the host's clock moves on between runs.
TEST(HostileInputs, ImpossibleClockDatesShowTheHostClock) {
    const std::string demo = QUORVEL_BINARY_DIR "/roms/demo";
    const int boot_frame = 60;
    const int width = 320, cell = 8, time_column = 12 + 15, time_row = 14, time_cells = 8;
    temp_dir dir;
    auto boot_screen_without_time = [&](const std::vector<std::string>& env) {
        std::string png = dir.file("boot.png");
        std::filesystem::remove(png);
        limited_result result = run_limited(quorvel_args({"--headless", "--frames", std::to_string(boot_frame + 1),
                                                          "--rom-path", demo, "--screenshot",
                                                          std::to_string(boot_frame) + ":" + png}),
                                            {.env = env});
        EXPECT_EQ(result.exit_code, 0) << result.err;
        std::vector<uint8_t> rgb = test_support::decode_png_rgb(png, dir.file("boot.rgb"));
        for (int y = time_row * cell; y < (time_row + 1) * cell && !rgb.empty(); y++) {
            for (int x = time_column * cell; x < (time_column + time_cells) * cell; x++) {
                for (int c = 0; c < 3; c++) rgb[(size_t)(y * width + x) * 3 + c] = 0;
            }
        }
        return rgb;
    };
    std::vector<uint8_t> fixed_date = boot_screen_without_time({"VK_RTC=2024-02-29 13:45:07"});
    std::vector<uint8_t> host_before = boot_screen_without_time({});
    ASSERT_FALSE(host_before.empty());
    ASSERT_NE(host_before, fixed_date);
    const char* const impossible[] = {"2024-02-31 25:61:99", "2023-02-29 10:00:00", "2024-04-31",
                                      "2024-01-01 23:60:00"};
    std::vector<std::vector<uint8_t>> shown;
    for (const char* text : impossible) shown.push_back(boot_screen_without_time({std::string("VK_RTC=") + text}));
    // Midnight may pass during the runs.
    std::vector<uint8_t> host_after = boot_screen_without_time({});
    for (size_t i = 0; i < shown.size(); i++) {
        SCOPED_TRACE(impossible[i]);
        EXPECT_TRUE(shown[i] == host_before || shown[i] == host_after);
    }
}
