// T-states and R increments of the telling instructions, flags and WZ the
// exercisers do not reach, the register copy of DDCB, block instructions one
// pass per step, port I/O and the undefined ED opcodes.
#include <string>

#include "z80_machine.h"

using Z80Instructions = Z80Machine;
using setup_fn = void (*)(z80_state&);

// Stands in for rows that need no preparation. The loops call c.setup(z) without a null check, so
// a row must always supply a function.
static void nothing(z80_state&) {}

// --- T-states and R increments of one step ---

struct timing_case {
    const char* name;
    std::vector<uint8_t> code;  // at 0x1000
    setup_fn setup;
    // Cost of the whole step, prefixes included; a conditional instruction has one row for each
    // outcome because its cost depends on the branch.
    uint32_t t_states;
    // R counts opcode fetches, not bytes: RLC (IX+d) is four bytes long but adds 2, since only DD
    // and CB count and the displacement and final opcode do not.
    int r_increments;
    // For a taken relative jump this is the address after the instruction plus the signed offset:
    // JR with 0xFE is 0x1002 - 2 = 0x1000, and DJNZ with 0x10 is 0x1012.
    uint16_t pc_after;
};

// The NZ rows marked not taken without a setup rely on Z being set in the state SetUp leaves, so
// the taken rows clear the flags themselves. RET NZ taken lands on 0x0000 because the stack memory
// is still zero. A repeating block instruction ends its step with PC back on its own first byte.
static const timing_case timing_cases[] = {
    {"NOP", {0x00}, nothing, 4, 1, 0x1001},
    {"DJNZ not taken", {0x10, 0x10}, [](z80_state& z) { z.B = 1; }, 8, 1, 0x1002},
    {"DJNZ taken", {0x10, 0x10}, [](z80_state& z) { z.B = 2; }, 13, 1, 0x1012},
    {"JR e", {0x18, 0xFE}, nothing, 12, 1, 0x1000},
    {"JR NZ not taken", {0x20, 0x10}, nothing, 7, 1, 0x1002},
    {"JR NZ taken", {0x20, 0x10}, [](z80_state& z) { z.flag_byte = 0; }, 12, 1, 0x1012},
    {"HALT", {0x76}, nothing, 4, 1, 0x1001},
    {"RET NZ not taken", {0xC0}, nothing, 5, 1, 0x1001},
    {"RET NZ taken", {0xC0}, [](z80_state& z) { z.flag_byte = 0; }, 11, 1, 0x0000},
    {"CALL NZ not taken", {0xC4, 0x00, 0x20}, nothing, 10, 1, 0x1003},
    {"CALL NZ taken", {0xC4, 0x00, 0x20}, [](z80_state& z) { z.flag_byte = 0; }, 17, 1, 0x2000},
    {"JP PE not taken", {0xEA, 0x00, 0x20}, [](z80_state& z) { z.flag_byte = 0; }, 10, 1, 0x1003},
    {"CALL nn", {0xCD, 0x00, 0x20}, nothing, 17, 1, 0x2000},
    {"EX (SP),HL", {0xE3}, nothing, 19, 1, 0x1001},
    {"LD I,A", {0xED, 0x47}, nothing, 9, 2, 0x1002},
    {"RRD", {0xED, 0x67}, nothing, 18, 2, 0x1002},
    {"LDIR last pass", {0xED, 0xB0}, [](z80_state& z) { z.C = 1; }, 16, 2, 0x1002},
    {"LDIR repeating", {0xED, 0xB0}, [](z80_state& z) { z.C = 5; }, 21, 2, 0x1000},
    {"OTDR repeating", {0xED, 0xBB}, [](z80_state& z) { z.B = 5; }, 21, 2, 0x1000},
    {"OTDR last pass", {0xED, 0xBB}, [](z80_state& z) { z.B = 1; }, 16, 2, 0x1002},
    {"RLC B", {0xCB, 0x00}, nothing, 8, 2, 0x1002},
    {"RLC (HL)", {0xCB, 0x06}, nothing, 15, 2, 0x1002},
    {"BIT 7,(HL)", {0xCB, 0x7E}, nothing, 12, 2, 0x1002},
    {"SET 0,(HL)", {0xCB, 0xC6}, nothing, 15, 2, 0x1002},
    {"DD 00", {0xDD, 0x00}, nothing, 8, 2, 0x1002},
    {"LD IX,nn", {0xDD, 0x21, 0x34, 0x12}, nothing, 14, 2, 0x1004},
    {"LD B,IXH", {0xDD, 0x44}, nothing, 8, 2, 0x1002},
    {"INC (IX+d)", {0xDD, 0x34, 0x05}, nothing, 23, 2, 0x1003},
    {"LD (IX+d),n", {0xDD, 0x36, 0x05, 0x77}, nothing, 19, 2, 0x1004},
    {"EX (SP),IY", {0xFD, 0xE3}, nothing, 23, 2, 0x1002},
    {"JP (IY)", {0xFD, 0xE9}, [](z80_state& z) { z.IY = 0x3000; }, 8, 2, 0x3000},
    {"RLC (IX+d)", {0xDD, 0xCB, 0x05, 0x06}, nothing, 23, 2, 0x1004},
    {"BIT 0,(IY+d)", {0xFD, 0xCB, 0x05, 0x46}, nothing, 20, 2, 0x1004},
    {"DD DD 00", {0xDD, 0xDD, 0x00}, nothing, 12, 3, 0x1003},
    {"DD ED 47", {0xDD, 0xED, 0x47}, nothing, 13, 3, 0x1003},
    {"DD HALT", {0xDD, 0x76}, nothing, 8, 2, 0x1002},
    {"ED 77", {0xED, 0x77}, nothing, 8, 2, 0x1002},
};

TEST_F(Z80Instructions, TStatesAndRIncrementsPerStep) {
    for (const timing_case& c : timing_cases) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp once before the body. Running it again for each row
        // keeps registers and memory changed by one row from leaking into the next.
        SetUp();
        z.PC = 0x1000;
        z.SP = 0x8000;
        // Puts HL in page 0x40, so instructions that write through HL hit neither the code at
        // 0x1000 nor the stack below 0x8000.
        z.H = 0x40;
        for (size_t i = 0; i < c.code.size(); i++) memory[0x1000 + i] = c.code[i];
        // Runs after the defaults above, so a row may override any of them.
        c.setup(z);
        uint8_t r = z.R;
        uint32_t t = z.t_states;
        z80_step(&z);
        EXPECT_EQ(z.t_states - t, c.t_states);
        // Only the low seven bits of R count, so the difference is taken modulo 128: going from
        // 0x7F to 0x00 still gives 1.
        EXPECT_EQ((z.R - r) & 0x7F, c.r_increments);
        EXPECT_EQ(z.PC, c.pc_after);
    }
}

// --- flags ---

struct flag_case {
    const char* name;
    std::vector<uint8_t> code;
    setup_fn setup;
    uint8_t a_after;
    uint8_t f_after;  // in the F layout: S Z Y H X P/V N C
};

// The setups write flag_byte, whose bit order is not that of F: there 0x80 is the carry, which is
// how the SBC row gets 0x80 - 0 - 1 = 0x7F. The last column is in F order: 0x7F + 0x01 = 0x80 sets
// S, H and P/V, so 0x80 + 0x10 + 0x04 = 0x94. DAA on 0xF0 after a subtraction takes off 0x60,
// leaving 0x90 with S, even parity, N and C, hence 0x87.
static const flag_case flag_cases[] = {
    {"ADD A,B overflow", {0x80}, [](z80_state& z) { z.A = 0x7F; z.B = 0x01; }, 0x80, 0x94},
    {"CP takes Y X from the operand", {0xFE, 0x28}, [](z80_state& z) { z.A = 0x10; }, 0x10, 0xBB},
    {"SUB to zero", {0x90}, [](z80_state& z) { z.A = 0x42; z.B = 0x42; }, 0x00, 0x42},
    {"SBC A,n with borrow in", {0xDE, 0x00}, [](z80_state& z) { z.A = 0x80; z.flag_byte = 0x80; }, 0x7F, 0x3E},
    {"INC A at 0x7F keeps C", {0x3C}, [](z80_state& z) { z.A = 0x7F; z.flag_byte = 0x80; }, 0x80, 0x95},
    {"DEC A at 0x80", {0x3D}, [](z80_state& z) { z.A = 0x80; z.flag_byte = 0; }, 0x7F, 0x3E},
    {"NEG mirror ED 4C", {0xED, 0x4C}, [](z80_state& z) { z.A = 0x01; }, 0xFF, 0xBB},
    {"DAA after 0x15 + 0x27", {0x27}, [](z80_state& z) { z.A = 0x3C; z.flag_byte = 0; }, 0x42, 0x14},
    {"DAA after a subtraction", {0x27}, [](z80_state& z) { z.A = 0xF0; z.flag_byte = Z80_FLAG_N; }, 0x90, 0x87},
    {"SCF takes Y X from A", {0x37}, [](z80_state& z) { z.A = 0x28; z.flag_byte = 0; }, 0x28, 0x29},
    {"CCF moves C to H", {0x3F}, [](z80_state& z) { z.A = 0x00; z.flag_byte = Z80_FLAG_C; }, 0x00, 0x10},
    {"LD A,I with iff2: P/V set, Y X C kept",
     {0xED, 0x57},
     [](z80_state& z) { z.I = 0x80; z.control |= Z80_IFF2; z.flag_byte = 0xFF; },
     0x80,
     0xAD},
    {"LD A,I without iff2", {0xED, 0x57}, [](z80_state& z) { z.I = 0x00; z.flag_byte = 0; }, 0x00, 0x40},
    {"RLCA keeps S Z P/V", {0x07}, [](z80_state& z) { z.A = 0x81; z.flag_byte = 0xFF; }, 0x03, 0xC5},
    {"CPL", {0x2F}, [](z80_state& z) { z.A = 0xD7; z.flag_byte = 0; }, 0x28, 0x3A},
};

TEST_F(Z80Instructions, FlagRules) {
    for (const flag_case& c : flag_cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        for (size_t i = 0; i < c.code.size(); i++) memory[i] = c.code[i];
        c.setup(z);
        step();
        EXPECT_EQ(z.A, c.a_after);
        // f() gives the flags in F order; comparing z.flag_byte directly with this column would
        // mix two bit layouts.
        EXPECT_EQ(f(), c.f_after);
    }
}

// Bit 7 of 0x81 goes both to the carry and round into bit 0, giving 0x03. Its two set bits make
// the parity even, so P/V is set.
TEST_F(Z80Instructions, RlcBSetsCarryAndParity) {
    load(0x0000, {0xCB, 0x00});
    z.B = 0x81;
    z.flag_byte = 0;
    step();
    EXPECT_EQ(z.B, 0x03);
    EXPECT_EQ(f(), 0x05);  // P/V and C
}

TEST_F(Z80Instructions, BitAtHlShowsWzHighByteAndOnlyReads) {
    load(0x0000, {0xCB, 0x7E});
    z80_set_hl(&z, 0x4000);
    memory[0x4000] = 0x80;
    // 0x28 has bits 5 and 3 set, while neither the address's high byte 0x40 nor the operand 0x80
    // has them. Y and X can therefore only have come from WZ.
    z.WZ = 0x2800;
    z.flag_byte = Z80_FLAG_C;
    step();
    EXPECT_EQ(f(), 0xB9);  // S, Y and X from 0x28, H, C kept; Z and P/V clear
    EXPECT_TRUE(memory_writes.empty());
}

TEST_F(Z80Instructions, LdARRightAfterResetIsTwo) {
    load(0x0000, {0xED, 0x5F});
    step();
    // R starts at 0 and the fetches of ED and 5F both count before it is copied, so A gets 2 and
    // not 0. P/V takes iff2, which is clear after reset.
    EXPECT_EQ(z.A, 2);
    EXPECT_FALSE(z.flag_byte & Z80_FLAG_PV);
}

// --- WZ ---

struct wz_case {
    const char* name;
    std::vector<uint8_t> code;  // at 0x1000
    setup_fn setup;
    uint16_t wz_after;
};

// Many rows put 0xFF in the low address byte to show how the increment carries. LD A,(BC) with BC
// = 0x12FF gives 0x1300, a full 16-bit increment. LD (DE),A increments only the low byte, to 0x00,
// and takes the high byte from A, giving 0x5600. Indexed addresses wrap at 16 bits: IX = 0x0001
// with offset 0xFE (-2) gives 0xFFFF.
static const wz_case wz_cases[] = {
    {"LD A,(BC)", {0x0A}, [](z80_state& z) { z.B = 0x12; z.C = 0xFF; }, 0x1300},
    {"LD (DE),A", {0x12}, [](z80_state& z) { z.A = 0x56; z.D = 0x12; z.E = 0xFF; }, 0x5600},
    {"LD A,(nn)", {0x3A, 0xFF, 0x27}, nothing, 0x2800},
    {"LD (nn),A", {0x32, 0xFF, 0x27}, [](z80_state& z) { z.A = 0x9A; }, 0x9A00},
    {"LD HL,(nn)", {0x2A, 0x00, 0x30}, nothing, 0x3001},
    {"LD (nn),DE", {0xED, 0x53, 0x00, 0x30}, nothing, 0x3001},
    {"LD IX,(nn) leaves WZ", {0xDD, 0x2A, 0x00, 0x30}, nothing, 0x7777},
    {"JP nn", {0xC3, 0x34, 0x12}, nothing, 0x1234},
    {"JP NZ,nn not taken", {0xC2, 0x34, 0x12}, nothing, 0x1234},
    {"CALL Z,nn not taken", {0xCC, 0x34, 0x12}, [](z80_state& z) { z.flag_byte = 0; }, 0x1234},
    {"RST 28", {0xEF}, nothing, 0x0028},
    {"RET", {0xC9}, [](z80_state& z) { z.SP = 0x2000; }, 0x0000},
    {"JR NZ taken", {0x20, 0x10}, [](z80_state& z) { z.flag_byte = 0; }, 0x1012},
    {"JR e leaves WZ", {0x18, 0x10}, nothing, 0x7777},
    {"JP (HL) leaves WZ", {0xE9}, nothing, 0x7777},
    {"JP (IX)", {0xDD, 0xE9}, [](z80_state& z) { z.IX = 0x4321; }, 0x4321},
    {"EX (SP),HL", {0xE3}, [](z80_state& z) { z.SP = 0x2000; }, 0x0000},
    {"ADD HL,BC", {0x09}, [](z80_state& z) { z.H = 0x12; z.L = 0x34; }, 0x1235},
    {"SBC HL,DE", {0xED, 0x52}, [](z80_state& z) { z.H = 0x12; z.L = 0x34; }, 0x1235},
    {"ADD IY,SP", {0xFD, 0x39}, [](z80_state& z) { z.IY = 0xFFFF; }, 0x0000},
    {"RLD", {0xED, 0x6F}, [](z80_state& z) { z.H = 0x20; z.L = 0x00; }, 0x2001},
    {"OUT (n),A", {0xD3, 0xFF}, [](z80_state& z) { z.A = 0x12; }, 0x1200},
    {"IN A,(n)", {0xDB, 0xFF}, [](z80_state& z) { z.A = 0x12; }, 0x1300},
    {"IN A,(C)", {0xED, 0x78}, [](z80_state& z) { z.B = 0x12; z.C = 0x34; }, 0x1235},
    {"IN B,(C) leaves WZ", {0xED, 0x40}, nothing, 0x7777},
    {"INI", {0xED, 0xA2}, [](z80_state& z) { z.B = 0x12; z.C = 0x34; }, 0x1135},
    {"OUTD", {0xED, 0xAB}, [](z80_state& z) { z.B = 0x12; z.C = 0x34; }, 0x1132},
    {"CPI", {0xED, 0xA1}, nothing, 0x7778},
    {"CPD", {0xED, 0xA9}, nothing, 0x7776},
    {"CPIR repeating", {0xED, 0xB1}, [](z80_state& z) { z.C = 2; z.A = 1; }, 0x1001},
    {"CPIR stopping", {0xED, 0xB1}, [](z80_state& z) { z.C = 1; z.A = 1; }, 0x7779},
    {"CPDR repeating", {0xED, 0xB9}, [](z80_state& z) { z.C = 2; z.A = 1; }, 0x7776},
    {"CPDR stopping", {0xED, 0xB9}, [](z80_state& z) { z.C = 1; z.A = 1; }, 0x7777},
    {"LDIR repeating", {0xED, 0xB0}, [](z80_state& z) { z.C = 2; }, 0x1001},
    {"LDIR last pass leaves WZ", {0xED, 0xB0}, [](z80_state& z) { z.C = 1; }, 0x7777},
    {"LD B,(IX+d)", {0xDD, 0x46, 0xFE}, [](z80_state& z) { z.IX = 0x0001; }, 0xFFFF},
    {"SET 1,(IY+d)", {0xFD, 0xCB, 0x10, 0xCE}, [](z80_state& z) { z.IY = 0x2000; }, 0x2010},
};

TEST_F(Z80Instructions, WzRules) {
    for (const wz_case& c : wz_cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        z.PC = 0x1000;
        // A marker value: rows that must leave WZ alone expect 0x7777 back, and CPI and CPD are
        // seen to move it by one from here.
        z.WZ = 0x7777;
        for (size_t i = 0; i < c.code.size(); i++) memory[0x1000 + i] = c.code[i];
        c.setup(z);
        step();
        EXPECT_EQ(z.WZ, c.wz_after);
    }
}

// LD A,(27FF) leaves WZ at 0x2800, and BIT then exposes its high byte. The flags are cleared first
// so that Y and X cannot be left over from before.
TEST_F(Z80Instructions, WzReachesYXThroughBitAtHl) {
    load(0x0000, {0x3A, 0xFF, 0x27, 0xCB, 0x46});  // LD A,(27FF); BIT 0,(HL)
    z.flag_byte = 0;
    step();
    step();
    EXPECT_EQ(z.flag_byte & Z80_FLAGS_YX, Z80_FLAGS_YX);  // from 0x28
}

// --- DDCB register copy ---

TEST_F(Z80Instructions, IndexedCbCopiesResultIntoRegister) {
    // The low three bits of the last byte pick the register that gets the copy: 0 is B, 7 is A and
    // 4 is H.
    load(0x0000, {0xDD, 0xCB, 0xFF, 0x00,    // RLC (IX-1),B
                  0xFD, 0xCB, 0x02, 0xC7,    // SET 0,(IY+2),A
                  0xDD, 0xCB, 0x00, 0x4E,    // BIT 1,(IX+0): no write, no copy
                  0xFD, 0xCB, 0x02, 0xBC});  // RES 7,(IY+2),H
    z.IX = 0x3001;
    z.IY = 0x4000;
    memory[0x3000] = 0x81;
    memory[0x4002] = 0x80;
    step();
    EXPECT_EQ(memory[0x3000], 0x03);
    EXPECT_EQ(z.B, 0x03);
    EXPECT_EQ(f() & 0x01, 0x01);
    step();
    EXPECT_EQ(memory[0x4002], 0x81);
    EXPECT_EQ(z.A, 0x81);
    // Drops the writes of the first two instructions, so the check after BIT sees that instruction
    // alone.
    memory_writes.clear();
    uint8_t c = z.C;
    step();
    EXPECT_TRUE(memory_writes.empty());
    EXPECT_EQ(z.C, c);
    EXPECT_EQ(z.flag_byte & Z80_FLAGS_YX, Z80_FLAG_Y);  // from the address's high byte 0x30
    step();
    EXPECT_EQ(memory[0x4002], 0x01);
    // The FD prefix turns H into IYH only when the instruction has no memory operand; with (IY+d)
    // the copy goes to H and IY keeps its value.
    EXPECT_EQ(z.H, 0x01);  // the real H, not IYH
    EXPECT_EQ(z.IY, 0x4000);
}

// The first two instructions name H and L without a memory operand, so both names mean halves of
// IX and build 0x1212. The last two address memory through IX, so H and L are the real registers:
// H is read from 0x1213 and L is stored at 0x1214.
TEST_F(Z80Instructions, IndexHalvesAndRealHL) {
    load(0x0000, {0xDD, 0x26, 0x12,    // LD IXH,12
                  0xDD, 0x6C,          // LD IXL,IXH
                  0xDD, 0x66, 0x01,    // LD H,(IX+1)
                  0xDD, 0x75, 0x02});  // LD (IX+2),L
    z.L = 0x99;
    memory[0x1213] = 0x55;
    step();
    step();
    EXPECT_EQ(z.IX, 0x1212);
    step();
    EXPECT_EQ(z.H, 0x55);
    EXPECT_EQ(z.IX, 0x1212);
    step();
    EXPECT_EQ(memory[0x1214], 0x99);
}

// --- runs of prefixes ---

// Memory filled with prefixes (a filled region of a sound ROM) is one step
// per run however long it is, at 4 T-states and one R increment a prefix,
// and must not grow the stack per prefix.
struct prefix_run_case {
    const char* name;
    // Called for every address of the 64 KB, so a row describes its memory by a rule instead of a
    // byte list.
    uint8_t (*byte_at)(uint32_t address);  // memory contents
    uint32_t t_states;                     // of the first step from address 0
    int r_increments;
    uint16_t ix, iy;  // afterwards; both start at 0x5555
};

// The rows fill memory exactly, so PC wraps to 0 in each. In the first, 65,534 dropped prefixes
// cost 262,136 T-states and DD NOP adds 8. In the second, addresses 0 to 0xFFFC hold 65,533
// prefixes, of which the last belongs to the 14 T-state load; with the opcode that makes 65,534
// fetches, or 126 modulo 128.
static const prefix_run_case prefix_run_cases[] = {
    // 65,535 DDs then a NOP at $FFFF: 65,534 dropped prefixes, then DD NOP.
    {"DD run ending in NOP", [](uint32_t a) -> uint8_t { return a == 0xFFFF ? 0x00 : 0xDD; },
     65534 * 4 + 8, (65535 + 1) & 0x7F, 0x5555, 0x5555},
    // Alternating DD/FD up to $FFFC (an FD), then LD IY,$1234: the last prefix picks the register.
    {"alternating DD/FD ending in LD IY,nn",
     [](uint32_t a) -> uint8_t {
         static const uint8_t tail[3] = {0x21, 0x34, 0x12};
         // Even addresses hold FD, so the prefix at 0xFFFC, right before the tail, is an FD and
         // the load goes to IY.
         return a >= 0xFFFD ? tail[a - 0xFFFD] : (a & 1) ? 0xDD : 0xFD;
     },
     65532 * 4 + 14, (65533 + 1) & 0x7F, 0x5555, 0x1234},
    // Nothing but prefixes: the run never ends, so the step ends after going
    // round memory once, PC back where it began.
    {"memory of DDs only", [](uint32_t) -> uint8_t { return 0xDD; }, 65536 * 4, 65536 & 0x7F, 0x5555, 0x5555},
};

TEST_F(Z80Instructions, PrefixRunsAreOneStepWithoutRecursion) {
    for (const prefix_run_case& c : prefix_run_cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        for (uint32_t a = 0; a < 0x10000; a++) memory[a] = c.byte_at(a);
        // The same start value in both registers shows which one the load changed and that the
        // other was left alone.
        z.IX = z.IY = 0x5555;
        uint8_t r = z.R;
        EXPECT_EQ(step(), c.t_states);
        EXPECT_EQ((z.R - r) & 0x7F, c.r_increments);
        EXPECT_EQ(z.PC, 0x0000);
        EXPECT_EQ(z.IX, c.ix);
        EXPECT_EQ(z.IY, c.iy);
    }
    // The endless run goes on step after step.
    EXPECT_EQ(step(), 65536u * 4);
    // This uses the memory of the last table row, so the row of nothing but DDs must stay last.
    EXPECT_EQ(z.PC, 0x0000);
}

TEST_F(Z80Instructions, NoInterruptInsideAPrefixRun) {
    load(0x1000, {0xDD, 0xFD, 0xDD, 0xFD, 0x21, 0x34, 0x12});  // LD IY,$1234 behind three dropped prefixes
    z.PC = 0x1000;
    z.SP = 0x8000;
    // The NMI is already pending when the step starts, yet it is taken only after the whole run
    // and its instruction.
    z80_pulse_nmi(&z);
    // Three dropped prefixes, then LD IY,nn with its own prefix, then 11 for accepting the NMI: 12
    // + 14 + 11 = 37.
    EXPECT_EQ(step(), 3u * 4 + 14 + 11);
    EXPECT_EQ(z.IY, 0x1234);
    EXPECT_EQ(z.PC, 0x0066);
    // The return address is past all seven bytes; an NMI taken among the prefixes would have
    // stacked a lower one.
    EXPECT_EQ(stacked_word(), 0x1007);
}

// --- block instructions, one pass per step ---

TEST_F(Z80Instructions, LdirRunsOnePassPerStepAndYieldsToInterrupts) {
    load(0x1000, {0xED, 0xB0, 0x00});
    load(0x2000, {1, 2, 3});
    z.PC = 0x1000;
    z80_set_hl(&z, 0x2000);
    z80_set_de(&z, 0x3000);
    z80_set_bc(&z, 3);
    z.interrupt_mode = 1;
    EXPECT_EQ(step(), 21u);
    EXPECT_EQ(z.PC, 0x1000);
    EXPECT_EQ(memory[0x3000], 1);
    EXPECT_EQ(memory[0x3001], 0);
    // P/V tells that BC is not yet zero; two bytes are left after this pass.
    EXPECT_TRUE(z.flag_byte & Z80_FLAG_PV);
    // Interrupts are enabled only now, so the first pass was timed on its own.
    z.control |= Z80_IFF1;
    z.control |= Z80_INT_PENDING;
    EXPECT_EQ(step(), 21u + 13u);  // a pass, then the IRQ between passes
    // The stacked address is that of LDIR itself, so a return from the handler resumes the copy
    // with the registers as they stand.
    EXPECT_EQ(stacked_word(), 0x1000);
    // Takes the place of the handler's return. SP is not restored, which does not matter because
    // nothing below uses the stack.
    z.PC = 0x1000;
    EXPECT_EQ(step(), 16u);
    EXPECT_EQ(z.PC, 0x1002);
    EXPECT_EQ(memory[0x3002], 3);
    EXPECT_EQ(z80_get_bc(&z), 0);
    EXPECT_FALSE(z.flag_byte & Z80_FLAG_PV);
}

TEST_F(Z80Instructions, CpirStopsOnMatchWithCountLeft) {
    load(0x1000, {0xED, 0xB1});
    load(0x2000, {5, 6, 7, 8});
    z.PC = 0x1000;
    z80_set_hl(&z, 0x2000);
    z80_set_bc(&z, 4);
    z.A = 7;
    z.flag_byte = Z80_FLAG_C;
    int steps = 0;
    // The limit of 10 ends the loop if PC never leaves the instruction, so a broken CPIR fails the
    // test instead of hanging it.
    while (z.PC == 0x1000 && steps < 10) {
        step();
        steps++;
    }
    EXPECT_EQ(steps, 3);
    // HL is moved on even by the matching pass, so it ends one past the 7 at 0x2002, and BC has
    // gone from 4 to 1.
    EXPECT_EQ(z80_get_hl(&z), 0x2003);
    EXPECT_EQ(z80_get_bc(&z), 1);
    // The mask 0xC7 drops Y, H and X. P/V is set because BC is still 1, and S must be clear.
    EXPECT_EQ(f() & 0xC7, 0x40 | 0x04 | 0x02 | 0x01);  // Z, P/V, N, C kept
}

TEST_F(Z80Instructions, OtdrSendsBytesDownwardsWithBAsHighByte) {
    load(0x1000, {0xED, 0xBB});
    load(0x2000, {0xA0, 0xA1, 0xA2});
    z.PC = 0x1000;
    z80_set_hl(&z, 0x2002);
    z.B = 3;
    z.C = 0x08;
    uint32_t t = 0;
    for (int i = 0; i < 3; i++) t += step();
    EXPECT_EQ(t, 21u + 21u + 16u);
    EXPECT_EQ(z.PC, 0x1002);
    // Each entry is port, value, B and PC. B is the count before its decrement, 3, 2, 1, and PC is
    // 0x1002 even on the repeating passes, so the write happens before PC is moved back.
    EXPECT_EQ(port_writes, (std::vector<z80_port_access>{
                               {0x08, 0xA2, 3, 0x1002}, {0x08, 0xA1, 2, 0x1002}, {0x08, 0xA0, 1, 0x1002}}));
    EXPECT_EQ(z.B, 0);
    EXPECT_TRUE(z.flag_byte & Z80_FLAG_Z);
    EXPECT_TRUE(z.flag_byte & Z80_FLAG_N);
}

// --- ports ---

TEST_F(Z80Instructions, PortsGetOnlyTheLowByteAndSeeThePc) {
    load(0x0000, {0xDB, 0x04,           // IN A,(04)
                  0xED, 0x50,           // IN D,(C)
                  0xED, 0x70,           // IN F,(C)
                  0xED, 0x71,           // OUT (C),0
                  0xD3, 0x0C});         // OUT (0C),A
    z.A = 0x33;
    z.B = 0x77;
    z.C = 0x09;
    z.flag_byte = 0xFF;
    port_input = 0x00;
    step();
    EXPECT_EQ(z.A, 0x00);
    EXPECT_EQ(z.flag_byte, 0xFF);  // IN A,(n) leaves every flag
    port_input = 0x80;
    step();
    EXPECT_EQ(z.D, 0x80);
    // Y and X were set beforehand and the input 0x80 has neither bit, so their presence shows that
    // they are kept. One set bit is odd parity, so P/V is clear.
    EXPECT_EQ(f(), 0x80 | 0x28 | 0x01);  // S; Y, X and C kept; P/V, Z, H, N clear
    uint8_t registers_before[7] = {z.A, z.B, z.C, z.D, z.E, z.H, z.L};
    port_input = 0x28;
    z.flag_byte = 0;
    step();
    uint8_t registers_after[7] = {z.A, z.B, z.C, z.D, z.E, z.H, z.L};
    // IN F,(C) changes only flags; the value read must not land in any register.
    EXPECT_EQ(memcmp(registers_before, registers_after, 7), 0);
    EXPECT_EQ(f(), 0x04);  // P/V from 0x28; its bits 5 and 3 do not reach Y and X
    step();
    step();
    // The callbacks see PC after the whole instruction (the host reads the
    // instruction's bytes behind it).
    EXPECT_EQ(port_reads, (std::vector<z80_port_access>{
                              {0x04, 0x00, 0x77, 2}, {0x09, 0x80, 0x77, 4}, {0x09, 0x28, 0x77, 6}}));
    // The third field is B (0x77) for OUT (0C),A too, although A holds 0x00 by then.
    EXPECT_EQ(port_writes, (std::vector<z80_port_access>{{0x09, 0x00, 0x77, 8}, {0x0C, 0x00, 0x77, 10}}));
}

// --- undefined ED opcodes ---

TEST_F(Z80Instructions, UnknownEdOpcodePrintsAndDoesNothing) {
    for (uint8_t opcode : {0x00, 0x4E, 0x77, 0xFF}) {
        SetUp();
        load(0x0000, {0xED, opcode});
        z80_state before;
        // A byte copy takes any padding along, which the memcmp below also compares; plain
        // assignment need not preserve it.
        memcpy(&before, &z, sizeof z);
        testing::internal::CaptureStderr();
        uint32_t t = step();
        std::string printed = testing::internal::GetCapturedStderr();
        char expected[40];
        snprintf(expected, sizeof expected, "unknown ED opcode: %02X\n", opcode);
        EXPECT_EQ(printed, expected);
        EXPECT_EQ(t, 8u);
        EXPECT_EQ(z.PC, 2);
        EXPECT_EQ(z.R, 2);
        // PC, R and the T-state count are the only fields the opcode may change. With them put
        // back, one comparison of the whole state covers all the others.
        z.PC = before.PC;
        z.R = before.R;
        z.t_states = before.t_states;
        EXPECT_EQ(memcmp(&z, &before, sizeof z), 0);
        EXPECT_TRUE(memory_writes.empty());
    }
}
