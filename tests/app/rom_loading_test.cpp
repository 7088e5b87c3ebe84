// The ROM loaders on small files: whole-file loads and their messages, the
// over-long path, the word swap, the program layout and the sprite pairs,
// and reading only what is used of files that are larger.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/app_internal.h"
#include "app_test_support.h"

namespace {

std::string bytes_of(const uint8_t* data, size_t size) { return std::string((const char*)data, size); }

class RomLoadingTest : public testing::Test {
protected:
    temp_dir dir;
    std::string err;

    void capture() { testing::internal::CaptureStderr(); }
    void captured() { err = testing::internal::GetCapturedStderr(); }
};

// A small game: a program region of 8 bytes and a sprite region of 12.
game_description small_game() {
    game_description game = {};
    game.program_size = 8;
    game.program_layout[0] = {"p.bin", 2, 4, 4, 1};
    game.program_layout[1] = {"q.bin", 0, 0, 3, 0};
    game.sprite_size = 12;
    game.sprite_pairs[0] = {"c1", "c2"};
    game.sprite_pairs[1] = {"c3", "c4"};
    return game;
}

}  // namespace

TEST_F(RomLoadingTest, LoadFileReadsTheWholeFile) {
    dir.write("rom.bin", std::string("\x01\x02\x03", 3));
    dir.write("empty.bin", "");
    uint64_t size = 99;
    uint8_t* data = load_file(dir.path().c_str(), "rom.bin", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(bytes_of(data, 3), std::string("\x01\x02\x03", 3));
    free(data);

    // An empty file is there all the same (the demo set has empty sample ROMs).
    data = load_file(dir.path().c_str(), "empty.bin", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 0u);
    free(data);
}

TEST_F(RomLoadingTest, MissingFileIsNamedByItsJoinedPath) {
    uint64_t size = 0;
    std::string slashed = dir.path() + "/";
    capture();
    EXPECT_EQ(load_file(slashed.c_str(), "absent.bin", &size), nullptr);
    captured();
    // The directory is joined unchanged: a trailing '/' gives two.
    EXPECT_EQ(err, "error: cannot open " + dir.path() + "//absent.bin\n");
}

TEST_F(RomLoadingTest, OverLongPathIsNeverCutToAnotherFile) {
    // A directory whose joined path with "rom.bin" is exactly 1,023 characters,
    // holding rom.bin: a longer name must not reach it by being cut.
    std::string directory = dir.path();
    const size_t wanted = PATH_MAX_LENGTH - std::string("/rom.bin").size();
    while (directory.size() < wanted) {
        size_t gap = wanted - directory.size();  // the next component takes '/' and a name
        size_t step = gap - 1 <= 200 ? gap - 1 : (gap - 201 >= 2 ? 200 : 100);
        directory += "/" + std::string(step, 'd');
        std::filesystem::create_directory(directory);
    }
    ASSERT_EQ(directory.size(), wanted);
    { std::ofstream(directory + "/rom.bin", std::ios::binary) << "data"; }

    uint64_t size = 0;
    uint8_t* data = load_file(directory.c_str(), "rom.bin", &size);
    ASSERT_NE(data, nullptr) << "the 1,023-character path itself must open";
    free(data);

    capture();
    EXPECT_EQ(load_file(directory.c_str(), "rom.bin.long", &size), nullptr);
    captured();
    EXPECT_EQ(err, "error: cannot open " + directory + "/rom.bin\n");
}

TEST_F(RomLoadingTest, Swap16LeavesAnOddLastByte) {
    uint8_t data[5] = {1, 2, 3, 4, 5};
    load_swap16(data, 5);
    EXPECT_EQ(bytes_of(data, 5), std::string("\x02\x01\x04\x03\x05", 5));
}

TEST_F(RomLoadingTest, ProgramRegionFollowsItsLayout) {
    game_description game = small_game();
    dir.write("p.bin", "0123456789");  // bytes 2-5 "2345", swapped into region 4-7
    dir.write("q.bin", "abcd");        // bytes 0-2 unswapped into region 0-2
    capture();
    uint8_t* region = load_program_region(dir.path().c_str(), &game);
    captured();
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(bytes_of(region, 8), std::string("abc\0" "3254", 8));
    EXPECT_EQ(err, "");
    free(region);
}

TEST_F(RomLoadingTest, ProgramRegionFailures) {
    struct failure_case {
        const char* what;
        std::string p_bin;         // contents of p.bin, or "-" for none
        uint32_t region_offset;    // of the first entry
        std::string expected_err;  // with DIR for the directory
    };
    const failure_case cases[] = {
        {"file shorter than offset + length", "01234", 4, "error: p.bin is smaller than the layout expects\n"},
        {"entry beyond the region", "0123456789", 5, "error: p.bin is smaller than the layout expects\n"},
        {"missing file", "-", 4, "error: cannot open DIR/p.bin\n"},
    };
    for (const failure_case& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir local;
        if (c.p_bin != "-") local.write("p.bin", c.p_bin);
        local.write("q.bin", "abcd");
        game_description game = small_game();
        game.program_layout[0].region_offset = c.region_offset;
        capture();
        EXPECT_EQ(load_program_region(local.path().c_str(), &game), nullptr);
        captured();
        std::string expected = c.expected_err;
        if (size_t at = expected.find("DIR"); at != std::string::npos) expected.replace(at, 3, local.path());
        EXPECT_EQ(err, expected);
    }
}

TEST_F(RomLoadingTest, SpritePairsAreInterleavedFromTheStart) {
    game_description game = small_game();
    dir.write("c1", "ABC");
    dir.write("c2", "abc");
    dir.write("c3", "DEF");  // fills the region exactly
    dir.write("c4", "def");
    uint8_t* region = load_sprite_region(dir.path().c_str(), &game);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(bytes_of(region, 12), "AaBbCcDdEeFf");

    // Bytes after the last pair stay 0.
    free(region);
    game.sprite_pairs[1] = {};
    region = load_sprite_region(dir.path().c_str(), &game);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(bytes_of(region, 12), std::string("AaBbCc\0\0\0\0\0\0", 12));
    free(region);
}

TEST_F(RomLoadingTest, SpritePairFailures) {
    struct failure_case {
        const char* what;
        std::string c3, c4;        // "-" for a missing file
        std::string expected_err;  // with DIR for the directory
    };
    const failure_case cases[] = {
        {"lengths differ", "DE", "d", ""},
        {"pairs overflow the region", "DEFG", "defg", ""},
        {"both files missing, both named", "-", "-",
         "error: cannot open DIR/c3\nerror: cannot open DIR/c4\n"},
        {"odd file missing", "D", "-", "error: cannot open DIR/c4\n"},
    };
    for (const failure_case& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir local;
        local.write("c1", "ABC");
        local.write("c2", "abc");
        if (c.c3 != "-") local.write("c3", c.c3);
        if (c.c4 != "-") local.write("c4", c.c4);
        game_description game = small_game();
        capture();
        EXPECT_EQ(load_sprite_region(local.path().c_str(), &game), nullptr);
        captured();
        std::string expected = c.expected_err;
        for (size_t at; (at = expected.find("DIR")) != std::string::npos;) expected.replace(at, 3, local.path());
        EXPECT_EQ(err, expected);
    }
}

// A failing entry or pair does not stop the loader: the files after it are
// tried too, so that one run names every file of the region that fails.
TEST_F(RomLoadingTest, EveryFileIsTriedBeforeARegionFails) {
    struct failure_case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;  // those present, with their contents
        uint8_t* (*loader)(const char*, const game_description*);
        std::string expected_err;  // with DIR for the directory
    };
    const failure_case cases[] = {
        {"both program files missing", {}, load_program_region,
         "error: cannot open DIR/p.bin\nerror: cannot open DIR/q.bin\n"},
        {"short program file, then a missing one", {{"p.bin", "01234"}}, load_program_region,
         "error: p.bin is smaller than the layout expects\nerror: cannot open DIR/q.bin\n"},
        {"a file of each sprite pair missing", {{"c2", "abc"}, {"c4", "def"}}, load_sprite_region,
         "error: cannot open DIR/c1\nerror: cannot open DIR/c3\n"},
        {"unequal pair, then a missing file", {{"c1", "AB"}, {"c2", "a"}, {"c3", "D"}}, load_sprite_region,
         "error: cannot open DIR/c4\n"},
    };
    for (const failure_case& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir local;
        for (const auto& [name, contents] : c.files) local.write(name, contents);
        game_description game = small_game();
        capture();
        EXPECT_EQ(c.loader(local.path().c_str(), &game), nullptr);
        captured();
        std::string expected = c.expected_err;
        for (size_t at; (at = expected.find("DIR")) != std::string::npos;) expected.replace(at, 3, local.path());
        EXPECT_EQ(err, expected);
    }
}

TEST_F(RomLoadingTest, OnlyTheBytesInUseAreRead) {
    // Sparse files of a gigabyte: reading one whole would take that much memory.
    const uint64_t gigabyte = 1ull << 30;
    dir.write("rom.bin", "0123456789");
    uint64_t size = 0;
    uint8_t* data = load_file_prefix(dir.path().c_str(), "rom.bin", 4, &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(bytes_of(data, 4), "0123");
    free(data);
    data = load_file_prefix(dir.path().c_str(), "rom.bin", 20, &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 10u);
    free(data);

    std::filesystem::resize_file(dir.file("rom.bin"), gigabyte);
    data = load_file_prefix(dir.path().c_str(), "rom.bin", 4, &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(bytes_of(data, 4), "0123");
    free(data);

    // The program layout takes 4 bytes from offset 2 of p.bin.
    game_description game = small_game();
    dir.write("p.bin", "0123456789");
    std::filesystem::resize_file(dir.file("p.bin"), gigabyte);
    dir.write("q.bin", "abcd");
    uint8_t* region = load_program_region(dir.path().c_str(), &game);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(bytes_of(region, 8), std::string("abc\0" "3254", 8));
    free(region);

    // A sprite pair far beyond the region fails on its lengths alone, silently.
    dir.write("c1", "ABC");
    dir.write("c2", "abc");
    for (const char* name : {"c3", "c4"}) {
        dir.write(name, "D");
        std::filesystem::resize_file(dir.file(name), gigabyte);
    }
    capture();
    EXPECT_EQ(load_sprite_region(dir.path().c_str(), &game), nullptr);
    captured();
    EXPECT_EQ(err, "");
}
