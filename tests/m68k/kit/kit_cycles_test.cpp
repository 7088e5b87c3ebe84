// What one instruction costs in the kit: the base charge of the 68000 time
// table plus the kit's own data-dependent additions, and exception costs.
#include "kit_harness.h"

namespace {

// One row of the time table. The words in program go to TEST_CODE, setup changes the start state
// where the row needs it, and cycles is the full return value of one execute, any exception
// included.
struct cycles_case {
    const char* name;
    std::vector<uint16_t> program;
    std::function<void()> setup;
    int cycles;
};

void set(int reg, uint32_t value) { interp_set_reg(reg, value); }
constexpr int D0 = INTERP_REG_D0, A0 = INTERP_REG_A0, SR = INTERP_REG_SR;
// For rows that run from the common start state. The test calls setup without checking it, and
// calling an empty std::function throws, so a row must name this instead of leaving the field
// empty.
void none() {}

// Must be in the namespace of cycles_case for googletest to find it; failures then name the row.
void PrintTo(const cycles_case& c, std::ostream* os) { *os << c.name; }

// Takes registers, memory and vectors from KitTest and the row from WithParamInterface, so each
// row is a test of its own and starts from a new fixture.
class KitCycles : public KitTest, public ::testing::WithParamInterface<cycles_case> {};

TEST_P(KitCycles, ChargesTheTableTime) {
    const cycles_case& c = GetParam();
    for (size_t i = 0; i < c.program.size(); i++) poke16(TEST_CODE + 2 * (uint32_t)i, c.program[i]);
    // Gives operands through A0 and A1 fixed places in memory. This comes before the row's setup,
    // so that setup can replace either register and knows where to poke an operand: the MULS rows
    // read $100100 through A1, and divu_disp reads $100008.
    interp_set_reg(A0, 0x100000);
    interp_set_reg(A0 + 1, 0x100100);
    c.setup();
    // With a budget of 1 the execute ends after one instruction, and since whole instructions are
    // charged the return value is that instruction's cost.
    EXPECT_EQ(interp_execute(1), c.cycles);
}

// Shifts by register take the count modulo 64 and add 2 cycles per step: count 63 gives 6 + 126 =
// 132, count 64 acts as 0 and gives 6. MOVEM adds 8 per long: 12 + 9 * 8 = 84. MULU adds 2 per one
// bit: $22 has two, so 42 + 4. MULS adds 2 per change between neighbouring bits, with a 0 appended
// below bit 0: $5555 has 16 changes, so 42 + 32. Rows for taken branches set Z through SR $2704;
// chk_index_not_trapping compares 0 with a bound of 0, and divu_by_zero needs the zero in memory.
INSTANTIATE_TEST_SUITE_P(
    Kit, KitCycles,
    ::testing::Values(
        cycles_case{"nop", {0x4E71}, none, 4},
        cycles_case{"moveq", {0x7001}, none, 4},
        cycles_case{"move_w_ind_to_dn", {0x3010}, none, 8},
        cycles_case{"lea_pc_disp", {0x41FA, 0x0008}, none, 8},
        cycles_case{"cmp_l_disp_dn", {0xB0A8, 0x0008}, none, 18},
        cycles_case{"andi_b_disp", {0x0228, 0x0001, 0x0008}, none, 20},
        cycles_case{"move_b_imm_abs_l", {0x13FC, 0x0001, 0x0012, 0x3456}, none, 20},
        cycles_case{"rts", {0x4E75}, none, 16},
        cycles_case{"rte", {0x4E73}, none, 20},
        cycles_case{"bsr_s", {0x6102}, none, 18},
        cycles_case{"jsr_ind", {0x4E90}, none, 16},
        cycles_case{"jsr_abs_l", {0x4EB9, 0x0012, 0x3456}, none, 20},
        cycles_case{"jmp_ind", {0x4ED0}, none, 8},
        cycles_case{"jmp_abs_l", {0x4EF9, 0x0012, 0x3456}, none, 12},
        cycles_case{"beq_s_taken", {0x6702}, [] { set(SR, 0x2704); }, 10},
        cycles_case{"beq_s_not_taken", {0x6702}, none, 8},
        cycles_case{"beq_w_taken", {0x6700, 0x0002}, [] { set(SR, 0x2704); }, 10},
        cycles_case{"beq_w_not_taken", {0x6700, 0x0002}, none, 12},
        cycles_case{"dbf_taken", {0x51C8, 0xFFFE}, [] { set(D0, 5); }, 10},
        cycles_case{"dbf_expired", {0x51C8, 0xFFFE}, [] { set(D0, 0); }, 14},
        cycles_case{"dbt_condition_true", {0x50C8, 0xFFFE}, none, 12},
        cycles_case{"seq_true_on_register", {0x57C0}, [] { set(SR, 0x2704); }, 6},
        cycles_case{"seq_false_on_register", {0x57C0}, none, 4},
        cycles_case{"st_on_register", {0x50C0}, none, 6},
        cycles_case{"movem_l_postinc_nine_registers", {0x4CDF, 0x01FF}, none, 84},
        cycles_case{"lsr_w_imm_8", {0xE048}, none, 22},
        cycles_case{"asl_w_register_count_63", {0xE164}, [] { set(D0, 63); }, 132},
        cycles_case{"asl_w_register_count_64", {0xE164}, [] { set(D0, 64); }, 6},
        cycles_case{"asl_l_register_count_3", {0xE1A4}, [] { set(D0, 3); }, 14},
        cycles_case{"ror_l_register_count_0", {0xE0BC}, none, 8},
        cycles_case{"asl_w_memory", {0xE1D0}, none, 12},
        cycles_case{"btst_imm_dn", {0x0800, 0x0001}, none, 10},
        cycles_case{"btst_dn_dn", {0x0300}, none, 6},
        cycles_case{"bset_dn_predec", {0x01E0}, none, 14},
        cycles_case{"sbcd_dn", {0x8101}, none, 6},
        cycles_case{"abcd_predec", {0xCF0F}, [] { set(A0 + 7, 0x10F000); }, 18},
        cycles_case{"nbcd_dn", {0x4800}, none, 6},
        cycles_case{"tas_indirect", {0x4AD0}, none, 14},
        cycles_case{"clr_l_absolute_long", {0x42B9, 0x0010, 0x0000}, none, 28},
        cycles_case{"movem_w_to_memory_two_registers", {0x48A0, 0xC000}, none, 8 + 8},
        cycles_case{"move_from_sr_to_memory", {0x40D0}, none, 12},
        cycles_case{"adda_l_immediate", {0xD1FC, 0x0001, 0x0000}, none, 16},
        cycles_case{"add_l_indirect_to_dn", {0xD090}, none, 14},
        cycles_case{"andi_l_dn", {0x0280, 0x0000, 0xFFFF}, none, 14},
        cycles_case{"addi_l_dn", {0x0680, 0x0000, 0x0001}, none, 16},
        cycles_case{"cmpi_l_dn", {0x0C80, 0x0000, 0x0001}, none, 14},
        cycles_case{"movep_l_to_memory", {0x01C8, 0x0000}, none, 24},
        cycles_case{"link", {0x4E56, 0xFFF8}, none, 16},
        cycles_case{"unlk", {0x4E5E}, none, 12},
        cycles_case{"exg", {0xC141}, none, 6},
        cycles_case{"mulu_imm_34_adds_two_per_one_bit", {0xCCFC, 0x0022}, none, 42 + 4},
        cycles_case{"mulu_imm_0", {0xCCFC, 0x0000}, none, 42},
        cycles_case{"muls_postinc_alternating_bits", {0xC1D9}, [] { poke16(0x100100, 0x5555); }, 42 + 32},
        cycles_case{"muls_postinc_zero", {0xC1D9}, none, 42},
        cycles_case{"divu_dn", {0x80C1}, [] { set(D0 + 1, 7); set(D0, 100); }, 140},
        cycles_case{"divu_disp", {0x80E8, 0x0008}, [] { poke16(0x100008, 3); }, 148},
        cycles_case{"divs_dn", {0x81C1}, [] { set(D0 + 1, 7); }, 158},
        cycles_case{"chk_index_not_trapping", {0x43B0, 0x0002}, none, 20},
        cycles_case{"move_imm_to_sr", {0x46FC, 0x2700}, none, 16},
        cycles_case{"reset", {0x4E70}, none, 132},
        cycles_case{"trapv_not_trapping", {0x4E76}, none, 4},
        // Exceptions cost their own time in place of the instruction's.
        cycles_case{"trap", {0x4E40}, none, 34},
        cycles_case{"trapv_trapping", {0x4E76}, [] { set(SR, 0x2702); }, 34},
        cycles_case{"illegal", {0x4AFC}, none, 34},
        cycles_case{"undefined_word", {0x4E74}, none, 34},
        cycles_case{"line_a", {0xA000}, none, 34},
        cycles_case{"line_f", {0xF518}, none, 34},
        cycles_case{"chk_trapping", {0x43B0, 0x0002}, [] { set(D0 + 1, 0xFFFF); }, 40},
        cycles_case{"divu_by_zero", {0x80E8, 0x0008}, none, 38},
        cycles_case{"privilege_violation", {0x46C0}, [] { set(SR, 0x0000); }, 34}),
    [](const ::testing::TestParamInfo<cycles_case>& info) { return std::string(info.param.name); });

}  // namespace
