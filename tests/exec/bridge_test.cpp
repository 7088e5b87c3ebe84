// The copies of the processor state into the interpreter kit and back.
#include "exec_fixture.h"

using namespace exec_test;

namespace {

TEST_F(ExecTest, StateSurvivesTheRoundTripThroughTheInterpreter) {
    for (uint8_t s : {0, 1}) {
        SCOPED_TRACE(int(s));
        SetUp();
        for (int i = 0; i < 8; i++) {
            cpu_state.d[i] = 0x11111111u * (uint32_t)(i + 1);
            cpu_state.a[i] = 0x00100000u + 0x100u * (uint32_t)i + 0x10u;
        }
        cpu_state.other_sp = 0x0010E000;
        cpu_state.pc = 0x00001234;
        cpu_state.flag_s = s;
        cpu_state.flag_t = 1;
        cpu_state.int_mask = 5;
        cpu_state.flag_x = 1;
        cpu_state.flag_n = 0;
        cpu_state.flag_z = 1;
        cpu_state.flag_v = 0;
        cpu_state.flag_c = 1;
        cpu_state.stopped = 1;
        cpu_snapshot before;
        exec_take_snapshot(&before);

        exec_state_to_interp();
        EXPECT_EQ(interp_live, 1);
        // The inactive stack pointer travels as the user one while S = 1 and
        // as the supervisor one while S = 0; A7 is the active one.
        EXPECT_EQ(interp_get_reg(s ? INTERP_REG_USP : INTERP_REG_SSP), 0x0010E000u);
        EXPECT_EQ(interp_get_reg(s ? INTERP_REG_SSP : INTERP_REG_USP), cpu_state.a[7]);
        EXPECT_EQ(interp_get_reg(INTERP_REG_SR), (uint32_t)(0x8000 | s << 13 | 0x0515));
        EXPECT_EQ(interp_is_stopped(), 1);

        memset(cpu_state.d, 0, sizeof cpu_state.d);
        memset(cpu_state.a, 0, sizeof cpu_state.a);
        cpu_state.other_sp = cpu_state.pc = cpu_state.stopped = 0;
        cpu_state.flag_s = (uint8_t)!s;
        cpu_state.flag_t = cpu_state.int_mask = cpu_state.flag_x = cpu_state.flag_z = cpu_state.flag_c = 0;
        exec_state_from_interp();
        EXPECT_EQ(interp_live, 0);
        cpu_snapshot after;
        exec_take_snapshot(&after);
        EXPECT_EQ(memcmp(&before, &after, sizeof before), 0);
    }
}

}  // namespace
