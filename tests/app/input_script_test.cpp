// Scripted input: script texts and the items they give, the messages of a bad
// button and of an unreadable file, and how items add up in a frame's record.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "app/app_internal.h"
#include "app_test_support.h"

namespace {

using input_bytes = std::array<uint8_t, INPUT_RECORD_SIZE>;

// Both frames are inclusive, so {300, 300} lasts one frame and {300, 305} lasts six. The bytes of
// inputs follow the input record: byte 0 holds player 1's directions and buttons as bits (up 0x01,
// down 0x02, right 0x08, a 0x10, b 0x20), byte 1 player 2's in the same layout, and the remaining
// bytes are 0 or 1.
struct expected_item {
    int32_t first, last;
    input_bytes inputs;
};

struct script_case {
    std::string text;
    std::vector<expected_item> items;
};

// A line without an end frame lasts six frames, so 300 gives 300 to 305. At INT32_MAX that added
// length must saturate too, or the last frame would wrap to a negative number. Empty parts between
// plus signs are skipped, words after the buttons are ignored, and lines lacking a frame or a
// button give no item and no error. A reversed range such as 7-3 is stored as written, not swapped
// or refused.
const std::vector<script_case> SCRIPT_CASES = {
    {"# only comments\n\n   \n#300 start\n", {}},
    {"300 start\n", {{300, 305, {0, 0, 1, 0, 0, 0, 0, 0, 0, 0}}}},
    {"300-300 start\n", {{300, 300, {0, 0, 1, 0, 0, 0, 0, 0, 0, 0}}}},
    {"60-120 right+a\n", {{60, 120, {0x18, 0, 0, 0, 0, 0, 0, 0, 0, 0}}}},
    {"10 coin # insert\n10 coin\n",
     {{10, 15, {0, 0, 0, 0, 0, 0, 1, 0, 0, 0}}, {10, 15, {0, 0, 0, 0, 0, 0, 1, 0, 0, 0}}}},
    {"5 up++down+\n", {{5, 10, {0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0}}}},
    {"-3 coin\n", {{-3, 2, {0, 0, 0, 0, 0, 0, 1, 0, 0, 0}}}},
    {"100-  200 b extra words\n", {{100, 200, {0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0}}}},
    {"  7-3 p2d\n", {{7, 3, {0, 0x80, 0, 0, 0, 0, 0, 0, 0, 0}}}},
    {"0 up+down+left+right+a+b+c+d+p2up+p2down+p2left+p2right+p2a+p2b+p2c+p2d"
     "+start+start2+select+coin+coin2+service+test\n",
     {{0, 5, {0xFF, 0xFF, 1, 1, 1, 0, 1, 1, 1, 1}}}},
    {"abc start\n7\n-\n 12   \n9 test", {{9, 14, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}}}},
    // Frame numbers beyond int32 saturate, however many digits they have.
    {"99999999999999999999 start\n", {{INT32_MAX, INT32_MAX, {0, 0, 1, 0, 0, 0, 0, 0, 0, 0}}}},
    {"-99999999999999999999-2147483648 coin\n", {{INT32_MIN, INT32_MAX, {0, 0, 0, 0, 0, 0, 1, 0, 0, 0}}}},
    {"5--3 up\n", {{5, -3, {0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0}}}},
};

// Lines count from 1, with comments and blank lines included. items_kept is the number of items
// from the lines before the bad one.
struct script_error_case {
    std::string text;
    int line;
    std::string part;
    int items_kept;
};

// Names are case-sensitive. In "100-200" with no button after it, the text is taken as frame 100
// with the button "-200". A bad part drops its whole line: "2 coin+Start" leaves no item for the
// coin. The long comment has 301 characters with its newline, read as 255 and 46, so the line
// after it is number 3.
const std::vector<script_error_case> SCRIPT_ERROR_CASES = {
    {"5 Up\n", 1, "Up", 0},
    {"5 p2select\n", 1, "p2select", 0},
    {"1 start\n100-200\n", 2, "-200", 1},
    {"# header\n\n1 start\n2 coin+Start\n3 test\n", 4, "Start", 1},
    // A long line is read in pieces of 255 characters, each counted as a line.
    {"#" + std::string(299, 'x') + "\n5 Up\n", 3, "Up", 0},
};

// The loaded items live in globals, so they are cleared on both sides of each test: earlier items
// would upset the counts here, and leftovers could reach other tests of the same program.
class ScriptTest : public testing::Test {
protected:
    void SetUp() override { script_clear(); }
    void TearDown() override { script_clear(); }
    temp_dir dir;
};

}  // namespace

TEST_F(ScriptTest, LinesGiveTheirItems) {
    for (const script_case& c : SCRIPT_CASES) {
        SCOPED_TRACE(c.text);
        // The fixture clears between tests only; the cases of this loop need their own clearing.
        script_clear();
        dir.write("script.txt", c.text);
        testing::internal::CaptureStderr();
        ASSERT_EQ(load_input_script(dir.file("script.txt").c_str()), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        // Stops the test on a mismatch, since the loop below indexes c.items by the loaded count.
        ASSERT_EQ(script_item_count, (int)c.items.size());
        for (int i = 0; i < script_item_count; i++) {
            EXPECT_EQ(script_items[i].first, c.items[i].first);
            EXPECT_EQ(script_items[i].last, c.items[i].last);
            input_bytes got;
            std::copy(script_items[i].inputs, script_items[i].inputs + INPUT_RECORD_SIZE, got.begin());
            EXPECT_EQ(got, c.items[i].inputs);
        }
    }
}

TEST_F(ScriptTest, UnknownButtonNamesPathLineAndPart) {
    for (const script_error_case& c : SCRIPT_ERROR_CASES) {
        // Keeps the 300-character case from flooding a failure message.
        SCOPED_TRACE(c.text.substr(0, 40));
        script_clear();
        dir.write("bad.txt", c.text);
        std::string path = dir.file("bad.txt");
        testing::internal::CaptureStderr();
        EXPECT_EQ(load_input_script(path.c_str()), -1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  path + ":" + std::to_string(c.line) + ": unknown button '" + c.part + "'\n");
        // A failed load does not roll back: the items read before the bad line stay in the list.
        EXPECT_EQ(script_item_count, c.items_kept);
    }
}

TEST_F(ScriptTest, UnreadableFileIsNamed) {
    std::string path = dir.file("absent.txt");
    testing::internal::CaptureStderr();
    EXPECT_EQ(load_input_script(path.c_str()), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "error: cannot open " + path + "\n");
    EXPECT_EQ(script_item_count, 0);
}

TEST_F(ScriptTest, ItemsAddToTheHostInputOfTheirFrames) {
    dir.write("script.txt", "0-5 start\n3-3 a\n3-4 right+p2up\n4-2 coin\n");
    ASSERT_EQ(load_input_script(dir.file("script.txt").c_str()), 0);
    // No button name holds P2 select; an item carrying it still leaves it alone.
    script_items[0].inputs[5] = 1;

    struct frame_case {
        long frame;
        input_bytes host, expected;
    };
    // Frame 3 has three items at once: the host's up 0x01, a 0x10 and right 0x08 give 0x19. Its
    // byte 5 is 1 because the host set it; in frames 0 and 4 it stays 0 although the start item
    // carries it. The coin range 4-2 matches no frame. Frames -1 and 6 lie just outside 0-5 and
    // leave the host's input as it was.
    const frame_case cases[] = {
        {-1, {0x01, 0, 0, 0, 0, 1, 0, 0, 0, 0}, {0x01, 0, 0, 0, 0, 1, 0, 0, 0, 0}},
        {0, {0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0x01, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
        {3, {0x01, 0, 0, 0, 0, 1, 0, 0, 0, 0}, {0x19, 0x01, 1, 0, 0, 1, 0, 0, 0, 0}},
        {4, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0x08, 0x01, 1, 0, 0, 0, 0, 0, 0, 0}},
        {6, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
    };
    for (const frame_case& c : cases) {
        SCOPED_TRACE(c.frame);
        input_bytes record = c.host;
        // The items are added to the record in place, so it starts as a copy of the host's input.
        script_apply(c.frame, record.data());
        EXPECT_EQ(record, c.expected);
    }
}
