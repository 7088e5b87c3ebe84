// Verification of native blocks against the interpreter kit: hand-written
// routines, correct and subtly wrong, over a few instructions in ROM.
#include "exec_fixture.h"

using namespace exec_test;

// The access recorder's state (bus_internal.h, whose work_ram is not the fixture's).
extern uint64_t access_capacity;
// This flag and the capacity are globals that outlive a test, so a test that changes them must put
// them back.
extern int access_log_exhausted;

namespace {

constexpr uint32_t BLOCK = 0x000400;      // moveq #5,d0; move.w d0,(a0); move.w (a1),d1
// The block is three instructions of two bytes each, so it ends at $400 + 6.
constexpr uint32_t AFTER_BLOCK = 0x000406;  // bra.s *
constexpr uint32_t WRITE_AT = 0x100010;   // a0
constexpr uint32_t READ_AT = 0x100020;    // a1
// The top bit is set so that a correct read sets N, while a read that yields 0 sets Z: the two can
// be told apart in SR as well as in D1.
constexpr uint16_t READ_VALUE = 0x8001;
constexpr uint32_t NOPS = 0x002000;       // 100 nops
constexpr int NOP_COUNT = 100;

enum routine_fault { FAULT_NONE, FAULT_MISSING_READ, FAULT_EXTRA_READ, FAULT_WRITE_VALUE, FAULT_HIGH_PC_BITS };
// Routines take no arguments, so the fault to commit reaches rec_000400 through this global.
routine_fault fault;

// Sets N and Z from the word and clears V and C. X is left alone, as a 68000 move does. For
// example, $8001 gives N = 1 and Z = 0.
void set_move_flags16(uint16_t value) {
    cpu_state.flag_n = (uint8_t)(value >> 15);
    cpu_state.flag_z = value == 0;
    cpu_state.flag_v = 0;
    cpu_state.flag_c = 0;
}

// The translation of the block at $400, with the fault chosen by the test.
void rec_000400() {
    // The routine is valid for one entry address only; entered with any other pc it would run the
    // wrong code.
    if (cpu_state.pc != BLOCK) exec_fatal_bad_entry(cpu_state.pc);
    // 000400: moveq #5,d0
    charge(4);
    cpu_state.d[0] = 5;
    set_move_flags16(5);
    // 000402: move.w d0,(a0)
    charge(8);
    // D0 keeps 5 even when 6 is written, so this fault shows on the bus and in RAM but not in D0.
    cpu_write16(cpu_state.a[0], fault == FAULT_WRITE_VALUE ? 6 : (uint16_t)cpu_state.d[0]);
    // 000404: move.w (a1),d1
    charge(8);
    // The missing read still supplies the right value, so native's registers come out correct and
    // only the access is absent.
    uint16_t value = fault == FAULT_MISSING_READ ? READ_VALUE : cpu_read16(cpu_state.a[1]);
    // The result is dropped: the extra read changes the list of accesses and no register.
    if (fault == FAULT_EXTRA_READ) cpu_read16(cpu_state.a[1]);
    // A word move replaces the low half only: $12340000 becomes $12348001.
    cpu_state.d[1] = (cpu_state.d[1] & 0xFFFF0000) | value;
    set_move_flags16(value);
    // The faulty pc differs in bit 24 alone; its low 24 bits are still $000406.
    cpu_state.pc = fault == FAULT_HIGH_PC_BITS ? 0x01000000 | AFTER_BLOCK : AFTER_BLOCK;
}

// The idle loop branches to itself at 10 cycles a pass and has no way out but budget_exit(), so it
// fills whatever budget the block before it left.
void rec_000406() {
    if (cpu_state.pc != AFTER_BLOCK) exec_fatal_bad_entry(cpu_state.pc);
    for (;;) {
        charge(10);
        if (budget_exit(AFTER_BLOCK)) return;
    }
}

// 100 nops, translated with a stray write to D7.
void rec_002000() {
    if (cpu_state.pc != NOPS) exec_fatal_bad_entry(cpu_state.pc);
    for (int i = 0; i < NOP_COUNT; i++) charge(4);
    // The interpreter's nops leave D7 at 0, so this is the single difference the report should
    // name.
    cpu_state.d[7] = 1;
    cpu_state.pc = NOPS + 2 * NOP_COUNT;
}

// Builds one line of the instruction ring as the mismatch report prints it, from the code now in
// ROM, so the ROM must be filled first.
std::string disassembly_line(uint32_t pc) {
    char text[128];
    interp_disassemble(text, pc, INTERP_CPU_68000);
    char line[160];
    snprintf(line, sizeof line, "    %06X  %s\n", pc, text);
    return line;
}

// Each test runs hand-written routines over matching ROM code, either through exec_run_until() or
// by handing one routine to verify_block(), and compares the captured stderr and the state left
// behind. SetUp() is also called from inside tests to start a second run from the same registers,
// so it must set everything a run changes and a test depends on.
class VerificationTest : public ExecTest {
protected:
    void SetUp() override {
        build({{BLOCK, rec_000400}, {AFTER_BLOCK, rec_000406}, {NOPS, rec_002000}});
        code(BLOCK, {op_moveq(0, 5), 0x3080, 0x3211, OP_BRA_SELF});
        for (int i = 0; i < NOP_COUNT; i++) code(NOPS + 2 * i, {OP_NOP});
        poke16(READ_AT, READ_VALUE);
        cpu_state.a[0] = WRITE_AT;
        cpu_state.a[1] = READ_AT;
        // The upper half is filled so that a word move that clobbered it would be noticed.
        cpu_state.d[1] = 0x12340000;
        cpu_state.pc = BLOCK;
        cpu_state.cycles = 1000;
        // The global keeps its value between runs, so a test must choose its fault after SetUp().
        fault = FAULT_NONE;
    }
    // Runs the block at $400 (and the idle loop after it) and returns stderr.
    std::string run_blocks(int verify) {
        exec_set_verify(verify);
        testing::internal::CaptureStderr();
        // From cycle 1000 the block takes 4 + 8 + 8 = 20 cycles; the 80 left go to the idle loop,
        // ten at a time.
        exec_run_until(1100);
        return testing::internal::GetCapturedStderr();
    }
    // The ring expected after a mismatch holds the block's three instructions. The idle loop runs
    // as a block of its own, so its branch is not listed.
    std::string block_ring() {
        return disassembly_line(BLOCK) + disassembly_line(BLOCK + 2) + disassembly_line(BLOCK + 4);
    }
};

TEST_F(VerificationTest, MatchingBlocksLeaveOnlyTheCounterAdvanced) {
    EXPECT_EQ(run_blocks(0), "");
    cpu_state_t plain;
    memcpy(&plain, &cpu_state, sizeof plain);
    // RAM and state are copied because the second run overwrites the same globals.
    std::vector<uint8_t> plain_ram(work_ram, work_ram + sizeof work_ram);

    SetUp();
    EXPECT_EQ(run_blocks(1), "");
    EXPECT_EQ(verify_blocks, 2u);  // the block and the idle loop it leaves to
    EXPECT_EQ(verify_mismatches, 0u);
    // Compares the bytes from d up to, but not including, bank_offset in one go, so it depends on
    // the order of fields in cpu_state_t. Fields outside that range need their own checks, as the
    // counters and page tables have below.
    EXPECT_EQ(memcmp(plain.d, cpu_state.d, offsetof(cpu_state_t, bank_offset) - offsetof(cpu_state_t, d)), 0);
    EXPECT_EQ(plain.cycles, cpu_state.cycles);
    EXPECT_EQ(plain.instruction_count, cpu_state.instruction_count);
    EXPECT_EQ(plain.native_blocks, cpu_state.native_blocks);
    EXPECT_EQ(plain.native_instructions, cpu_state.native_instructions);
    EXPECT_EQ(std::vector<uint8_t>(work_ram, work_ram + sizeof work_ram), plain_ram);
    for (int n = 0; n < 256; n++) {
        ASSERT_EQ(cpu_state.read_pages[n], plain.read_pages[n]);
        ASSERT_EQ(cpu_state.write_pages[n], plain.write_pages[n]);
    }
}

TEST_F(VerificationTest, PcBitsAbove23AreNotCompared) {
    fault = FAULT_HIGH_PC_BITS;
    exec_set_verify(1);
    testing::internal::CaptureStderr();
    // Calling verify_block() directly runs this one block, without the idle loop, so the pc it
    // leaves can be checked.
    verify_block(rec_000400);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(verify_mismatches, 0u);
    EXPECT_EQ(cpu_state.pc, 0x01000000 | AFTER_BLOCK);
}

TEST_F(VerificationTest, FaultyRoutinesAreReportedWithTheirDifference) {
    // In the first and third cases the interpreter's read yields 0 after the bus mismatch, so D1
    // ends in 0000 and Z is set (2704), where native has 8001 and N (2708). In the second case the
    // registers agree and only the access counts differ, 2 against 3.
    struct {
        routine_fault fault;
        std::string report;  // without the ring of stepped instructions
    } cases[] = {
        {FAULT_MISSING_READ,
         "  bus: interpreter read16 $100020 after native's last access\n"
         "    native W16 $100010=5            interp W16 $100010=5\n"
         "    native                          interp R16 $100020=0\n"
         "  D1 native 12348001 interp 12340000\n"
         "  SR native 2708 interp 2704 (XNZVC)\n"},
        {FAULT_EXTRA_READ,
         "  bus: interpreter made 2 accesses, native 3\n"
         "    native W16 $100010=5            interp W16 $100010=5\n"
         "    native R16 $100020=8001         interp R16 $100020=0\n"
         "    native R16 $100020=8001         interp \n"},
        {FAULT_WRITE_VALUE,
         "  bus: interpreter write16 $100010=5 where native did write16 $100010=6\n"
         "    native W16 $100010=6            interp W16 $100010=5\n"
         "    native R16 $100020=8001         interp R16 $100020=0\n"
         "  D1 native 12348001 interp 12340000\n"
         "  SR native 2708 interp 2704 (XNZVC)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.fault));
        // Every case expects one mismatch and two blocks, so the counters have to start over along
        // with the registers.
        SetUp();
        fault = c.fault;
        std::string printed = run_blocks(1);
        EXPECT_EQ(printed, "[verify] MISMATCH in block entered at $000400 (3 instructions)\n" + c.report +
                               block_ring());
        EXPECT_EQ(verify_mismatches, 1u);
        EXPECT_EQ(verify_blocks, 2u);
        // The native result stands.
        EXPECT_EQ(peek16(WRITE_AT), c.fault == FAULT_WRITE_VALUE ? 6 : 5);
        EXPECT_EQ(cpu_state.d[1], 0x12348001u);
        EXPECT_EQ(cpu_state.pc, AFTER_BLOCK);
    }
}

// Out of memory for the access log, the block's accesses are performed but
// not all logged: a replay against that log would report faults that are not
// there, so the block is left unjudged and its native result stands.
TEST_F(VerificationTest, BlockThatDoesNotFitAnExhaustedLogIsLeftUnjudged) {
    fault = FAULT_WRITE_VALUE;
    exec_set_verify(1);
    const uint64_t real_capacity = access_capacity;
    access_log_exhausted = 1;
    access_capacity = 0;  // no room, and no growth
    testing::internal::CaptureStderr();
    verify_block(rec_000400);
    std::string printed = testing::internal::GetCapturedStderr();
    access_capacity = real_capacity;
    access_log_exhausted = 0;

    EXPECT_EQ(printed, "");
    EXPECT_EQ(verify_mismatches, 0u);
    // An unjudged block does not count as checked either.
    EXPECT_EQ(verify_blocks, 0u);
    EXPECT_EQ(peek16(WRITE_AT), 6);
    EXPECT_EQ(cpu_state.d[1], 0x12348001u);
    EXPECT_EQ(cpu_state.pc, AFTER_BLOCK);
}

TEST_F(VerificationTest, ReportListsTheLast48SteppedInstructions) {
    // rec_002000 refuses any other entry address, and SetUp() left pc at the block at $400.
    cpu_state.pc = NOPS;
    exec_set_verify(1);
    testing::internal::CaptureStderr();
    verify_block(rec_002000);
    std::string printed = testing::internal::GetCapturedStderr();
    std::string expected = "[verify] MISMATCH in block entered at $002000 (100 instructions)\n"
                           "  D7 native 00000001 interp 00000000\n";
    // The ring keeps instructions 52 to 99 of the 100, that is $2068 to $20C6.
    for (int i = NOP_COUNT - 48; i < NOP_COUNT; i++) expected += disassembly_line(NOPS + 2 * i);
    EXPECT_EQ(printed, expected);
    EXPECT_EQ(cpu_state.d[7], 1u);
    EXPECT_EQ(cpu_state.pc, NOPS + 2u * NOP_COUNT);
}

TEST_F(VerificationTest, MismatchesBeyondTheTwentiethAreOnlyCounted) {
    // Starting at 20 makes this mismatch the 21st: it prints nothing but still raises the counter.
    verify_mismatches = 20;
    fault = FAULT_WRITE_VALUE;
    EXPECT_EQ(run_blocks(1), "");
    EXPECT_EQ(verify_mismatches, 21u);
    EXPECT_EQ(verify_blocks, 2u);
}

TEST_F(ExecTest, MismatchReportShowsDifferingRegistersInOrder) {
    cpu_snapshot native{}, interp{};
    native.d[5] = 1;
    interp.d[5] = 2;
    native.a[3] = 0x100000;
    interp.a[3] = 0x100002;
    native.pc = 0x01000100;  // equal to the interpreter's in the low 24 bits, printed anyway
    interp.pc = 0x00000100;
    interp.other_sp = 0x10;
    native.flag_s = interp.flag_s = 1;
    native.int_mask = interp.int_mask = 7;
    // S and mask 7 give 2700 on both sides; T adds 8000, so native shows A700.
    native.flag_t = 1;
    // With no bus mismatch recorded, the report goes straight from its header to the registers.
    bus_mismatch = 0;
    testing::internal::CaptureStderr();
    verify_report_mismatch(0x1234, 7, &native, &interp, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[verify] MISMATCH in block entered at $001234 (7 instructions)\n"
              "  A3 native 00100000 interp 00100002\n"
              "  D5 native 00000001 interp 00000002\n"
              "  PC native 1000100 interp 000100\n"
              "  other SP native 00000000 interp 00000010\n"
              "  SR native A700 interp 2700 (XNZVC)\n");
    EXPECT_EQ(verify_mismatches, 1u);
}

}  // namespace
