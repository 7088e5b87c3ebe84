// quorvel_tilegen, the tool that draws our sets' tiles from text pictures:
// each of its forms run on a small description, the output decoded here
// from the tile formats (sprite bit planes interleaved over the pair, fix
// nibbles), so that an encoding or a layout fault shows as a wrong pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

class Tilegen : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(scratch.path().empty()); }
    std::string path(const std::string& name) const { return scratch.file(name); }
    void write(const std::string& name, const std::string& text) const { scratch.write(name, text); }

    // Runs the tool on description.txt, its messages in the test's log; 0
    // when it succeeded, and the outputs read back.
    int run(const std::string& description) {
        write("description.txt", description);
        std::vector<std::string> arguments = {QUORVEL_TILEGEN, path("description.txt"), path("even.bin"),
                                              path("odd.bin"), path("fix.bin")};
        int exit_code = test_support::run_program(arguments, {.err = test_support::stream_to::test_log}).exit_code;
        if (exit_code == -1) return -1;
        even = read("even.bin");
        odd = read("odd.bin");
        fix = read("fix.bin");
        return exit_code;
    }
    std::vector<uint8_t> read(const std::string& name) const { return test_support::read_file(path(name)); }

    // Sprite pixel: the region interleaves the pair byte by byte; row r's left
    // half in bytes 64 + 4r.., the right half in 4r..; pixel x of a half is
    // bit x mod 8; colour bits 0, 2, 1, 3 in the four bytes.
    int sprite_pixel(int tile, int x, int y) const {
        int group = tile * 128 + (x < 8 ? 64 : 0) + 4 * y;
        int colour = 0;
        const int plane_of_byte[4] = {0, 2, 1, 3};
        for (int b = 0; b < 4; b++) {
            int at = group + b;
            const std::vector<uint8_t>& half = at % 2 ? odd : even;
            if ((size_t)(at / 2) >= half.size()) return -1;
            if (half[at / 2] >> (x % 8) & 1) colour |= 1 << plane_of_byte[b];
        }
        return colour;
    }
    // Fix pixel: a nibble of byte 16, 24, 0, 8 (by x / 2) + y.
    int fix_pixel(int tile, int x, int y) const {
        const int offset[4] = {16, 24, 0, 8};
        size_t at = (size_t)tile * 32 + offset[x / 2] + y;
        if (at >= fix.size()) return -1;
        return x % 2 ? fix[at] >> 4 : fix[at] & 0xF;
    }

    test_support::temp_dir scratch{"quorvel-tilegen"};
    std::vector<uint8_t> even, odd, fix;
};

std::string rows(int count, const std::string& row) {
    std::string text;
    for (int i = 0; i < count; i++) text += row + "\n";
    return text;
}

TEST_F(Tilegen, FixRowCellsWithShadowAndIncludedFile) {
    write("glyphs.txt",
          "fixrow 65 shadow 2\n"
          "1....... ........\n" +
              rows(6, "........ ........") + "........ ......F1\n");
    ASSERT_EQ(run("include glyphs.txt\n"), 0);
    ASSERT_EQ(fix.size(), 67u * 32);
    EXPECT_EQ(fix_pixel(65, 0, 0), 1);
    EXPECT_EQ(fix_pixel(65, 1, 1), 2);  // the shadow, down and to the right
    EXPECT_EQ(fix_pixel(65, 1, 0), 0);
    EXPECT_EQ(fix_pixel(65, 0, 1), 0);
    EXPECT_EQ(fix_pixel(66, 6, 7), 15);  // the second cell is the next tile
    EXPECT_EQ(fix_pixel(66, 7, 7), 1);   // no shadow past the tile's edge
    EXPECT_EQ(fix_pixel(64, 0, 0), 0);   // tiles before are blank
    EXPECT_TRUE(even.empty());
}

TEST_F(Tilegen, SpriteRowAndMirror) {
    std::string top = "123............. ...............4\n";
    ASSERT_EQ(run("spriterow 4\n" + top + rows(15, "................ ................") + "sprite 6 mirror 4\n"), 0);
    ASSERT_EQ(even.size(), 7u * 64);
    EXPECT_EQ(sprite_pixel(4, 0, 0), 1);
    EXPECT_EQ(sprite_pixel(4, 1, 0), 2);
    EXPECT_EQ(sprite_pixel(4, 2, 0), 3);
    EXPECT_EQ(sprite_pixel(5, 15, 0), 4);
    EXPECT_EQ(sprite_pixel(6, 15, 0), 1);  // tile 4 flipped left to right
    EXPECT_EQ(sprite_pixel(6, 13, 0), 3);
    EXPECT_EQ(sprite_pixel(6, 0, 0), 0);
    EXPECT_TRUE(fix.empty());
}

// Lettering at scale 4: each glyph pixel becomes a 4 x 4 block coloured by
// its glyph row, outlined 2 pixels wide in colour 15, cut into four sprite
// tiles column by column.
TEST_F(Tilegen, ScaledLetteringIsGradedOutlinedAndColumnMajor) {
    std::string glyph = "fix 88\n" + rows(3, "........") + "....1...\n" + "....1...\n" + rows(3, "........");
    ASSERT_EQ(run(glyph + "scaled 10 4 X\n"), 0);
    ASSERT_EQ(even.size(), 14u * 64);
    // Glyph pixel (4, 3) lands at pixels 16-19 of rows 12-15: the top-right tile (12).
    EXPECT_EQ(sprite_pixel(12, 0, 12), 4);  // colour 1 + glyph row 3
    EXPECT_EQ(sprite_pixel(12, 3, 15), 4);
    // Glyph pixel (4, 4): rows 16-19, the bottom-right tile (13), colour 5.
    EXPECT_EQ(sprite_pixel(13, 0, 0), 5);
    EXPECT_EQ(sprite_pixel(13, 3, 3), 5);
    // The outline: two pixels around, no further.
    EXPECT_EQ(sprite_pixel(12, 0, 10), 15);
    EXPECT_EQ(sprite_pixel(12, 0, 9), 0);
    EXPECT_EQ(sprite_pixel(11, 14, 0), 15);  // left of the block, bottom-left tile
    EXPECT_EQ(sprite_pixel(11, 13, 0), 0);
    EXPECT_EQ(sprite_pixel(10, 0, 0), 0);
}

TEST_F(Tilegen, RefusesMalformedDescriptions) {
    EXPECT_NE(run("fixrow 1\n" + rows(8, "........ .......")), 0);          // a short cell
    EXPECT_NE(run("fixrow 1\n" + rows(7, "........") + "........ ........\n"), 0);  // rows of different widths
    EXPECT_NE(run("sprite 2 mirror 9\n"), 0);                            // no such tile yet
    EXPECT_NE(run("scaled 0 3 A\n"), 0);                                 // scale 3
    EXPECT_NE(run("scaled 0 2 A\n"), 0);                                 // no glyph for 'A'
    EXPECT_NE(run("include missing.txt\n"), 0);
    EXPECT_NE(run("fix 1\n" + rows(8, ".......G")), 0);                  // not a pixel
}

}  // namespace
