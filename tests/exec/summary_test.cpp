// The profile of interpreted stretches and the end-of-run summary lines.
#include <cstdlib>

#include "exec_fixture.h"

using namespace exec_test;

namespace {

// The fixture runs each test against the counters and profile table in memory, captures what
// exec_print_summary() writes to stderr, and compares it with exact text. Its teardown clears
// VK_PROFILE, because a value set by one test would stay in the process and add profile lines to
// the summaries of later ones.
class SummaryTest : public ExecTest {
protected:
    void TearDown() override {
        unsetenv("VK_PROFILE");
        ExecTest::TearDown();
    }
    static std::string summary() {
        testing::internal::CaptureStderr();
        exec_print_summary();
        return testing::internal::GetCapturedStderr();
    }
    // The text is disassembled when this is called, so the code at pc must already be in place.
    // The count is padded to ten columns and pc to six hex digits.
    static std::string profile_line(unsigned long long count, uint32_t pc) {
        char text[128];
        interp_disassemble(text, pc, INTERP_CPU_68000);
        char line[256];
        snprintf(line, sizeof line, "[profile] %10llu interpreted from $%06X  %s\n", count, pc, text);
        return line;
    }
};

TEST_F(SummaryTest, SummaryLinesByteForByte) {
    EXPECT_EQ(summary(),
              "[exec] native blocks 0, native instructions 0, interpreted instructions 0 (0.00% native), "
              "0 uncovered entry points\n");

    // Two native instructions out of three in total give 2 / 3 = 66.67%. With no instructions at
    // all, as above, the share prints as 0.00%.
    cpu_state.native_blocks = 12;
    cpu_state.native_instructions = 2;
    cpu_state.interpreted_instructions = 1;
    exec_record_miss(0x1000);
    exec_record_miss(0x2000);
    // The [verify] line is expected only from here on; the first summary, taken before this call,
    // has none.
    exec_set_verify(1);
    verify_blocks = 12;
    verify_mismatches = 1;
    EXPECT_EQ(summary(),
              "[verify] 12 blocks checked, 1 mismatches\n"
              "[exec] native blocks 12, native instructions 2, interpreted instructions 1 (66.67% native), "
              "2 uncovered entry points\n");
}

TEST_F(SummaryTest, ProfileListsLargestCountsFirstAndEqualCountsInTableOrder) {
    code(0x001000, {OP_NOP});
    code(0x000FFE, {op_moveq(1, 3)});
    // $2000 and $1000 both hash to index 0, so $1000 probes on to index 1;
    // $FFE hashes to a high index.
    exec_profile_add(0x000FFE, 7);
    exec_profile_add(0x002000, 3);
    // The two calls for $1000 add up in one entry, 4 + 3 = 7, which ties with $FFE. Index 1 comes
    // before the high index of $FFE, so $1000 is listed first.
    exec_profile_add(0x001000, 4);
    exec_profile_add(0x001000, 3);
    exec_profile_add(0x003000, 0);  // a stretch of no instructions keeps its entry free
    EXPECT_EQ(profile_table[0].start_pc, 0x002000u);
    EXPECT_EQ(profile_table[1].start_pc, 0x001000u);

    setenv("VK_PROFILE", "", 1);
    std::string printed = summary();
    std::string expected = profile_line(7, 0x001000) + profile_line(7, 0x000FFE) + profile_line(3, 0x002000);
    EXPECT_EQ(printed.substr(0, expected.size()), expected);
    EXPECT_EQ(printed.substr(expected.size()).rfind("[exec] ", 0), 0u);
}

TEST_F(SummaryTest, ProfileShowsTwentyLinesAtMostAndOnlyWhenAsked) {
    for (uint32_t i = 0; i < 25; i++) exec_profile_add(0x1000 + 2 * i, 100 + i);
    EXPECT_EQ(summary().find("[profile]"), std::string::npos);
    // Being set is what counts: even the value 0 turns the profile on.
    setenv("VK_PROFILE", "0", 1);
    std::string printed = summary();
    size_t lines = 0;
    // The search resumes one character past the last hit, or it would find the same line forever.
    for (size_t at = printed.find("[profile]"); at != std::string::npos; at = printed.find("[profile]", at + 1)) {
        lines++;
    }
    EXPECT_EQ(lines, 20u);
    // The last entry, i = 24, has the largest count, 100 + 24 = 124, at $1000 + 48, so its line
    // must open the output.
    EXPECT_EQ(printed.rfind(profile_line(124, 0x1000 + 48), 0), 0u);
}

}  // namespace
