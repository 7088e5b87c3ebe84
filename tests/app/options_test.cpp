// The command line: a table of argument vectors and the record (or the usage
// text) each must give, the usage text byte for byte, and --help.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/app_internal.h"
#include "app_test_support.h"

namespace {

// The usage text contains the program's name, so this must be the same name that command_line puts
// in argv[0].
const std::string EXPECTED_USAGE = usage_for("prog");

// An argument vector that owns its strings, with "prog" as argv[0].
struct command_line {
    // The pointers are taken only after "prog" is inserted, because the insertion moves the
    // strings and can move their characters with them. For the same reason storage must not change
    // afterwards, and an object is used where it was made rather than copied. The closing null
    // ends argv as main's does and is not counted by argc().
    explicit command_line(const std::vector<std::string>& words) : storage(words) {
        storage.insert(storage.begin(), "prog");
        for (std::string& word : storage) pointers.push_back(word.data());
        pointers.push_back(nullptr);
    }
    int argc() const { return (int)storage.size(); }
    char** argv() { return pointers.data(); }
    std::vector<std::string> storage;
    std::vector<char*> pointers;
};

// The record the parser must produce with no options at all.
struct expected_options {
    // The directories and the system ROM's name have defaults and are never null; the four file
    // options stay null until given. A frame count of -1 means that none was given, which differs
    // from the 0 that "--frames abc" yields.
    std::string rom_dir = "roms", bios_dir = "roms", bios_file = "sysrom-e2.bin";
    const char* record_file = nullptr;
    const char* input_file = nullptr;
    const char* dump_misses_file = nullptr;
    const char* wav_file = nullptr;
    int headless = 0, interp = 0, verify = 0, scale = 3, mute = 0, fullscreen = 0, frames = -1;
    std::vector<std::pair<int, std::string>> screenshots;
};

// For a good line, a null edit means that the defaults stand unchanged. For a bad line, an empty
// message means that the usage text is printed alone.
struct options_case {
    std::vector<std::string> words;
    int result;                                  // 0 good, -1 bad
    std::function<void(expected_options&)> edit;  // changes from the defaults (good lines)
    std::string message = {};                    // printed before the usage text (bad lines)
};

// The value is quoted as it was typed, not as the number it was read as: "abc" appears as abc, not
// 0.
std::string scale_refused(const std::string& value) {
    return "error: --scale '" + value + "': the window scale must be a number of at least 1\n";
}
// The picture is 320 pixels wide, so 51 gives 16320 and 52 gives 16640, past the limit of 16384. A
// value like 13421772 would give 4294967040, which does not fit an int, so the bound has to be
// checked before any multiplication.
std::string scale_too_large(const std::string& value) {
    return "error: --scale '" + value + "': the window scale must be a number of at most 51\n";
}

// A null expected text demands a null field, not an empty string. The ASSERT leaves only this
// helper, so the caller goes on to compare the other fields.
void expect_text(const char* actual, const char* expected, const char* field) {
    if (!expected) {
        EXPECT_EQ(actual, nullptr) << field;
    } else {
        ASSERT_NE(actual, nullptr) << field;
        EXPECT_STREQ(actual, expected) << field;
    }
}

// Builds count pairs of words, "--screenshot" and "0:shot0.png" onwards. With 64 pairs the line is
// good and with 65 it is refused, which pins the capacity of the record.
std::vector<std::string> screenshot_words(int count) {
    std::vector<std::string> words;
    for (int i = 0; i < count; i++) {
        words.push_back("--screenshot");
        words.push_back(std::to_string(i) + ":shot" + std::to_string(i) + ".png");
    }
    return words;
}

// An option that needs a value takes the next word even if it looks like an option. --rom-path
// also sets the BIOS directory, unless --bios-path was given, even earlier on the line. Numbers
// skip leading blanks and stop at the first other character: "  -7x" is -7, and "99999999999"
// saturates. A repeated option keeps its last value. A screenshot splits at its first colon, so a
// path like C:\shots\a.png stays whole. Reading stops at the first bad word: "--bogus --help"
// fails instead of showing help, and "--scale 0" is refused although a good scale follows.
const std::vector<options_case> OPTION_CASES = {
    {{}, 0, nullptr},
    {{"--rom-path", "r"}, 0, [](expected_options& e) { e.rom_dir = e.bios_dir = "r"; }},
    {{"--bios-path", "b", "--rom-path", "r"}, 0,
     [](expected_options& e) { e.rom_dir = "r"; e.bios_dir = "b"; }},
    {{"--rom-path", "--headless"}, 0, [](expected_options& e) { e.rom_dir = e.bios_dir = "--headless"; }},
    {{"--bios", "x.bin", "--headless", "--record", "o.mp4", "--frames", "12", "--input", "s.txt",
      "--interp", "--verify", "--dump-misses", "m.txt", "--scale", "2", "--fullscreen", "--wav", "w.wav",
      "--mute"},
     0,
     [](expected_options& e) {
         // --bios changes the file name alone; both directories keep their default.
         e.bios_file = "x.bin";
         e.record_file = "o.mp4";
         e.input_file = "s.txt";
         e.dump_misses_file = "m.txt";
         e.wav_file = "w.wav";
         e.headless = e.interp = e.verify = e.fullscreen = e.mute = 1;
         e.frames = 12;
         e.scale = 2;
     }},
    {{"--frames", "abc"}, 0, [](expected_options& e) { e.frames = 0; }},
    {{"--frames", "  -7x"}, 0, [](expected_options& e) { e.frames = -7; }},
    {{"--frames", "+5"}, 0, [](expected_options& e) { e.frames = 5; }},
    {{"--frames", "99999999999"}, 0, [](expected_options& e) { e.frames = INT32_MAX; }},
    {{"--frames", "5", "--frames", "9"}, 0, [](expected_options& e) { e.frames = 9; }},
    {{"--scale", "1"}, 0, [](expected_options& e) { e.scale = 1; }},
    {{"--scale", " 4x"}, 0, [](expected_options& e) { e.scale = 4; }},
    {{"--scale", "51"}, 0, [](expected_options& e) { e.scale = 51; }},  // a 16320 x 11424 window
    {{"--screenshot", "100:C:\\shots\\a.png", "--screenshot", ":a.png", "--screenshot", "7:"}, 0,
     [](expected_options& e) { e.screenshots = {{100, "C:\\shots\\a.png"}, {0, "a.png"}, {7, ""}}; }},
    {{"--screenshot", "x:y.png"}, 0, [](expected_options& e) { e.screenshots = {{0, "y.png"}}; }},
    {{"--screenshot", "-3:y.png"}, 0, [](expected_options& e) { e.screenshots = {{-3, "y.png"}}; }},
    {screenshot_words(64), 0,
     [](expected_options& e) {
         // Must give the same frames and names as screenshot_words(64), in the order of the
         // command line.
         for (int i = 0; i < 64; i++) e.screenshots.push_back({i, "shot" + std::to_string(i) + ".png"});
     }},
    // bad command lines
    {screenshot_words(65), -1, nullptr},
    {{"--screenshot", "5"}, -1, nullptr},
    {{"--Headless"}, -1, nullptr},
    {{"--headless=1"}, -1, nullptr},
    {{"-help"}, -1, nullptr},
    {{"--head"}, -1, nullptr},
    {{"game.bin"}, -1, nullptr},
    {{"--frames"}, -1, nullptr},
    {{"--headless", "--rom-path"}, -1, nullptr},
    {{"--bogus", "--help"}, -1, nullptr},
    {{"--rom-path=r"}, -1, nullptr},
    // a window scale below 1 would open a window without a picture
    {{"--scale", "0"}, -1, nullptr, scale_refused("0")},
    {{"--scale", "-2"}, -1, nullptr, scale_refused("-2")},
    {{"--scale", "abc"}, -1, nullptr, scale_refused("abc")},
    {{"--scale", "-99999999999"}, -1, nullptr, scale_refused("-99999999999")},
    {{"--scale", "0", "--scale", "2", "--bogus"}, -1, nullptr, scale_refused("0")},
    // nor can a window wider than 16384 pixels be made
    {{"--scale", "52"}, -1, nullptr, scale_too_large("52")},
    {{"--scale", "13421772"}, -1, nullptr, scale_too_large("13421772")},
    {{"--scale", "2147483647"}, -1, nullptr, scale_too_large("2147483647")},
    {{"--scale", "99999999999"}, -1, nullptr, scale_too_large("99999999999")},
};

}  // namespace

TEST(Options, CommandLinesGiveTheirRecordOrTheUsageText) {
    for (const options_case& c : OPTION_CASES) {
        std::string label;
        for (const std::string& word : c.words) label += word + " ";
        // The lines with 64 and 65 screenshots would otherwise fill the trace.
        if (label.size() > 120) label = label.substr(0, 120) + "...";
        SCOPED_TRACE(label);

        command_line line(c.words);
        // Nothing is set here, so the defaults compared below must come from the type itself or
        // from parse_options.
        options opts;
        testing::internal::CaptureStderr();
        int result = parse_options(line.argc(), line.argv(), &opts);
        std::string err = testing::internal::GetCapturedStderr();
        ASSERT_EQ(result, c.result);
        if (result != 0) {
            // After a bad line only the printed text is checked; the record's contents are not
            // relied on.
            EXPECT_EQ(err, c.message + EXPECTED_USAGE);
            continue;
        }
        EXPECT_EQ(err, "");

        expected_options e;
        // Calling an empty std::function throws, so the cases without an edit must skip the call.
        if (c.edit) c.edit(e);
        expect_text(opts.rom_dir, e.rom_dir.c_str(), "rom_dir");
        expect_text(opts.bios_dir, e.bios_dir.c_str(), "bios_dir");
        expect_text(opts.bios_file, e.bios_file.c_str(), "bios_file");
        expect_text(opts.record_file, e.record_file, "record_file");
        expect_text(opts.input_file, e.input_file, "input_file");
        expect_text(opts.dump_misses_file, e.dump_misses_file, "dump_misses_file");
        expect_text(opts.wav_file, e.wav_file, "wav_file");
        EXPECT_EQ(opts.headless, e.headless);
        EXPECT_EQ(opts.interp, e.interp);
        EXPECT_EQ(opts.verify, e.verify);
        EXPECT_EQ(opts.scale, e.scale);
        EXPECT_EQ(opts.mute, e.mute);
        EXPECT_EQ(opts.fullscreen, e.fullscreen);
        EXPECT_EQ(opts.frames, e.frames);
        // An ASSERT, because the loop below indexes the expected list by the parsed count.
        ASSERT_EQ(opts.screenshot_count, (int)e.screenshots.size());
        for (int i = 0; i < opts.screenshot_count; i++) {
            EXPECT_EQ(opts.screenshots[i].frame, e.screenshots[i].first) << "screenshot " << i;
            expect_text(opts.screenshots[i].file, e.screenshots[i].second.c_str(), "screenshot file");
        }
    }
}

// Compares addresses, not contents: the parser stores pointers into argv and copies no text, so
// the arguments must outlive the record. The file name of "12:out.png" begins three characters
// into argv[4], after "12:".
TEST(Options, TextFieldsPointIntoTheArguments) {
    command_line line({"--rom-path", "dir", "--screenshot", "12:out.png"});
    options opts;
    ASSERT_EQ(parse_options(line.argc(), line.argv(), &opts), 0);
    EXPECT_EQ(opts.rom_dir, line.argv()[2]);
    EXPECT_EQ(opts.bios_dir, line.argv()[2]);
    EXPECT_EQ(opts.screenshots[0].file, line.argv()[4] + 3);
}

// Calls print_usage directly, so a wrong text shows up here apart from any parsing error.
TEST(Options, UsageTextIsExact) {
    testing::internal::CaptureStderr();
    print_usage("prog");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), EXPECTED_USAGE);
}

// Help ends the process inside parse_options, so googletest runs each call in a child process and
// checks its exit code and stderr there. The --bogus after the help word must never be reached, or
// the call would return -1 instead of exiting with 0. The pattern is a regular expression, hence
// the escaped brackets, and needs to match only a part of the output.
TEST(OptionsDeathTest, HelpPrintsTheUsageAndExitsWithZero) {
    for (const char* word : {"--help", "-h"}) {
        command_line line({"--headless", word, "--bogus"});
        options opts;
        EXPECT_EXIT(parse_options(line.argc(), line.argv(), &opts), testing::ExitedWithCode(0),
                    "usage: prog \\[options\\]");
    }
}
