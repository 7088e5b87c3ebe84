// The kit's data accesses: which callback, which address, in which order.
#include "kit_harness.h"

namespace {

// One row of the table. The words in program are placed from TEST_CODE on, setup then prepares
// registers and memory, and expected lists the calls that one instruction must log. A bus_call is
// written as direction ('r' or 'w'), size in bytes, address and value. No row lists a fetch from
// TEST_CODE, so the log has to hold data accesses only.
struct access_case {
    const char* name;
    std::vector<uint16_t> program;
    std::function<void()> setup;
    std::vector<bus_call> expected;
};

void set(int reg, uint32_t value) { interp_set_reg(reg, value); }
constexpr int D0 = INTERP_REG_D0, A0 = INTERP_REG_A0;

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// access_case. A failure then shows the row's name instead of a dump of the struct's bytes.
void PrintTo(const access_case& c, std::ostream* os) { *os << c.name; }

class KitAccess : public KitTest, public ::testing::WithParamInterface<access_case> {};

TEST_P(KitAccess, CallsTheCallbacksInOrder) {
    const access_case& c = GetParam();
    // One word takes two bytes, so word i lands at TEST_CODE + 2 * i and extension words follow
    // their opcode.
    for (size_t i = 0; i < c.program.size(); i++) poke16(TEST_CODE + 2 * (uint32_t)i, c.program[i]);
    c.setup();
    // Cleared after setup and right before the execute, so that nothing done while preparing the
    // row can count as a call of the instruction.
    bus_log.clear();
    // A budget of 1 is used up by the first instruction, so exactly one runs.
    interp_execute(1);
    // The whole vectors are compared: a call that is extra, missing, out of order or of another
    // size fails the row, even when memory ends up right.
    EXPECT_EQ(bus_log, c.expected);
}

// Setups load this into A7, written A0 + 7. It is even and the pushes go below it: a long pushed
// as two words goes to $10EFFE and then $10EFFC.
const uint32_t SP = 0x10F000;

// Rows that expect a read of 0 rely on zeroed memory, and the trap row on TEST_HANDLER already
// being at $80, the address of vector 32. MOVEM's mask is reversed for predecrement: $C080 has
// bits 15, 14 and 7, which are D0, D1 and A0, stored from A0 down. In the postincrement row $4103
// means D0, D1, A0 and A6, hence four reads. The lambda at the end turns a row's name into the
// test name, so names must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Kit, KitAccess,
    ::testing::Values(
        access_case{"move_l_to_predec_low_word_first", {0x2F00},
                    [] { set(A0 + 7, SP); set(D0, 0x11223344); },
                    {{'w', 2, 0x10EFFE, 0x3344}, {'w', 2, 0x10EFFC, 0x1122}}},
        access_case{"movem_l_to_predec_a0_d1_d0", {0x48E7, 0xC080},
                    [] { set(A0 + 7, SP); set(D0, 0xD0D0D0D0); set(D0 + 1, 0x11111111); set(A0, 0xAAAA0000); },
                    {{'w', 2, 0x10EFFE, 0x0000}, {'w', 2, 0x10EFFC, 0xAAAA}, {'w', 2, 0x10EFFA, 0x1111},
                     {'w', 2, 0x10EFF8, 0x1111}, {'w', 2, 0x10EFF6, 0xD0D0}, {'w', 2, 0x10EFF4, 0xD0D0}}},
        access_case{"movem_l_postinc_reads_ascending_nothing_after", {0x4CDF, 0x4103},
                    [] { set(A0 + 7, SP); },
                    {{'r', 4, SP, 0}, {'r', 4, SP + 4, 0}, {'r', 4, SP + 8, 0}, {'r', 4, SP + 12, 0}}},
        access_case{"move_l_to_memory_is_one_long", {0x2080},
                    [] { set(A0, 0x100000); set(D0, 0x11223344); }, {{'w', 4, 0x100000, 0x11223344}}},
        access_case{"bsr_pushes_one_long", {0x6102}, [] { set(A0 + 7, SP); },
                    {{'w', 4, SP - 4, TEST_CODE + 2}}},
        access_case{"rts_reads_one_long", {0x4E75}, [] { set(A0 + 7, SP); }, {{'r', 4, SP, 0}}},
        access_case{"addx_l_source_then_destination_then_write", {0xD388},
                    [] { set(A0, 0x100010); set(A0 + 1, 0x100020); },
                    {{'r', 4, 0x10000C, 0}, {'r', 4, 0x10001C, 0}, {'w', 4, 0x10001C, 0}}},
        access_case{"cmpm_reads_ay_then_ax", {0xB348}, [] { set(A0, 0x100010); set(A0 + 1, 0x100020); },
                    {{'r', 2, 0x100010, 0}, {'r', 2, 0x100020, 0}}},
        access_case{"movep_w_to_memory_high_byte_first", {0x0188, 0x0002},
                    [] { set(A0, 0x100000); set(D0, 0x1234); },
                    {{'w', 1, 0x100002, 0x12}, {'w', 1, 0x100004, 0x34}}},
        access_case{"movep_l_from_memory_four_bytes", {0x0148, 0x0000}, [] { set(A0, 0x100001); },
                    {{'r', 1, 0x100001, 0}, {'r', 1, 0x100003, 0}, {'r', 1, 0x100005, 0}, {'r', 1, 0x100007, 0}}},
        access_case{"tas_reads_then_writes_bit7", {0x4AD0}, [] { set(A0, 0x100000); poke8(0x100000, 0x05); },
                    {{'r', 1, 0x100000, 0x05}, {'w', 1, 0x100000, 0x85}}},
        access_case{"nbcd_of_zero_reads_and_does_not_write", {0x4810}, [] { set(A0, 0x100000); },
                    {{'r', 1, 0x100000, 0}}},
        access_case{"clr_writes_without_reading", {0x4251}, [] { set(A0 + 1, 0x100000); },
                    {{'w', 2, 0x100000, 0}}},
        access_case{"addq_reads_then_writes", {0x5251}, [] { set(A0 + 1, 0x100000); },
                    {{'r', 2, 0x100000, 0}, {'w', 2, 0x100000, 1}}},
        access_case{"odd_word_address_is_passed_odd", {0x3010}, [] { set(A0, 0x100011); },
                    {{'r', 2, 0x100011, 0}}},
        access_case{"address_cut_to_24_bits", {0x3010}, [] { set(A0, 0xFF100010); },
                    {{'r', 2, 0x100010, 0}}},
        access_case{"byte_push_on_a7_steps_two", {0x1F01}, [] { set(A0 + 7, SP); set(D0 + 1, 0x5A); },
                    {{'w', 1, SP - 2, 0x5A}}},
        access_case{"abcd_predec_a7_twice", {0xCF0F}, [] { set(A0 + 7, SP); },
                    {{'r', 1, SP - 2, 0}, {'r', 1, SP - 4, 0}, {'w', 1, SP - 4, 0}}},
        access_case{"trap_frame_pc_then_sr_then_vector", {0x4E40}, [] { set(A0 + 7, SP); },
                    {{'w', 4, SP - 4, TEST_CODE + 2}, {'w', 2, SP - 6, 0x2700}, {'r', 4, 0x80, TEST_HANDLER}}},
        access_case{"move_memory_to_memory_read_first", {0x2290},
                    [] { set(A0, 0x100000); set(A0 + 1, 0x100100); poke32(0x100000, 0xCAFEBABE); },
                    {{'r', 4, 0x100000, 0xCAFEBABE}, {'w', 4, 0x100100, 0xCAFEBABE}}},
        access_case{"link_pushes_an", {0x4E56, 0xFFF8}, [] { set(A0 + 7, SP); set(A0 + 6, 0x12345678); },
                    {{'w', 4, SP - 4, 0x12345678}}},
        access_case{"rte_reads_sr_then_pc", {0x4E73}, [] { set(A0 + 7, SP); poke16(SP, 0x2700); },
                    {{'r', 2, SP, 0x2700}, {'r', 4, SP + 2, 0}}}),
    [](const ::testing::TestParamInfo<access_case>& info) { return std::string(info.param.name); });

// The stored A7 is the value from before the instruction, $10F000, although the store itself goes
// to $10EFFC. In the reversed predecrement mask, bit 0 is A7.
TEST_F(KitTest, MovemPredecStoresAnBeforeTheInstructionAndStepsOnce) {
    interp_set_reg(A0 + 7, SP);
    step({0x48E7, 0x0001});  // movem.l a7,-(a7)
    EXPECT_EQ(peek32(SP - 4), SP);
    EXPECT_EQ(interp_get_reg(A0 + 7), SP - 4);
}

// Mask $0101 selects D0 and A0, so A0 is both pointer and target. The long read for it, $22222222,
// is dropped: A0 ends at $100000 plus two longs.
TEST_F(KitTest, MovemPostincLeavesAnAfterTheLastOperand) {
    interp_set_reg(A0, 0x100000);
    poke32(0x100000, 0x11111111);
    poke32(0x100004, 0x22222222);
    step({0x4CD8, 0x0101});  // movem.l (a0)+,d0/a0
    EXPECT_EQ(interp_get_reg(D0), 0x11111111u);
    EXPECT_EQ(interp_get_reg(A0), 0x100008u);
}

// A word loaded by MOVEM fills the full 32 bits. $8000 has bit 15 set, so the upper half becomes
// $FFFF instead of keeping what it held.
TEST_F(KitTest, MovemWordSignExtendsIntoDataRegisters) {
    interp_set_reg(A0, 0x100000);
    poke16(0x100000, 0x8000);
    step({0x4C90, 0x0001});  // movem.w (a0),d0
    EXPECT_EQ(interp_get_reg(D0), 0xFFFF8000u);
}

}  // namespace
