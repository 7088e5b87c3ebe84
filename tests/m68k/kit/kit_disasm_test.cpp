// The disassembler: Motorola syntax for a table of words, and the decoder's
// instruction lengths and mnemonics against GNU objdump for every opcode word.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "exec/m68k/m68k_decode.h"
#include "kit_harness.h"

namespace {

// The words of one instruction, opcode first, and the exact text expected for it. The number of
// words also serves as the expected length.
struct disasm_case {
    std::vector<uint16_t> words;
    const char* text;
};

// Branch and PC-relative rows show absolute targets, so their texts depend on TEST_CODE being
// $1000. Displacements count from the word after the opcode: bne.s with 2 gives $1002 + 2 = $1004,
// and dbf with $FFFC, which is -4, gives $FFE.
TEST_F(KitTest, DisassemblesInMotorolaSyntax) {
    const disasm_case cases[] = {
        {{0x2F00}, "move.l d0,-(a7)"},
        {{0x48E7, 0xC080}, "movem.l d0-d1/a0,-(a7)"},
        {{0x4CDF, 0x01FF}, "movem.l (a7)+,d0-d7/a0"},
        {{0x3030, 0x1004}, "move.w $4(a0,d1.w),d0"},
        {{0x41FA, 0x0010}, "lea $1012(pc),a0"},
        {{0x51C8, 0xFFFC}, "dbf d0,$FFE"},
        {{0x6602}, "bne.s $1004"},
        {{0x6100, 0x0100}, "bsr.w $1102"},
        {{0x0C40, 0x1234}, "cmpi.w #$1234,d0"},
        {{0xE348}, "lsl.w #1,d0"},
        {{0xE164}, "asl.w d0,d4"},
        {{0xE1D0}, "asl.w (a0)"},
        {{0x7001}, "moveq #1,d0"},
        {{0x70FF}, "moveq #-1,d0"},
        {{0x5243}, "addq.w #1,d3"},
        {{0x3140, 0xFFFE}, "move.w d0,-$2(a0)"},
        {{0x13FC, 0x0001, 0x0012, 0x3456}, "move.b #$1,($123456).l"},
        {{0x4EB8, 0x8000}, "jsr ($8000).w"},
        {{0x0800, 0x0021}, "btst #$21,d0"},
        {{0x46FC, 0x2000}, "move.w #$2000,sr"},
        {{0x027C, 0xF8FF}, "andi.w #$F8FF,sr"},
        {{0x003C, 0x0004}, "ori.b #$4,ccr"},
        {{0x4E60}, "move.l a0,usp"},
        {{0x4E4F}, "trap #15"},
        {{0x4E72, 0x2700}, "stop #$2700"},
        {{0x4E56, 0xFFF8}, "link a6,#$FFF8"},
        {{0xC340}, "exg d1,d0"},
        {{0xCF0F}, "abcd -(a7),-(a7)"},
        {{0x57C0}, "seq d0"},
        {{0x4AFC}, "illegal"},
        {{0x4E75}, "rts"},
        {{0xA123}, "dc.w $A123"},
        {{0x4E74}, "dc.w $4E74"},
        {{0x0188, 0x0002}, "movep.w d0,$2(a0)"},
        {{0x203B, 0x10FE}, "move.l $1000(pc,d1.w),d0"},
        {{0x0690, 0x1234, 0x5678}, "addi.l #$12345678,(a0)"},
    };
    char text[128];
    for (const disasm_case& c : cases) {
        // The words are stored one after another in memory because the disassembler is given only
        // an address and reads the extension words itself.
        uint32_t a = TEST_CODE;
        for (uint16_t w : c.words) {
            poke16(a, w);
            a += 2;
        }
        unsigned length = interp_disassemble(text, TEST_CODE, INTERP_CPU_68000);
        EXPECT_STREQ(text, c.text);
        // The returned length is in bytes, two per word, so an extension word that is skipped or
        // read twice fails here even if the text is right.
        EXPECT_EQ(length, 2 * c.words.size()) << c.text;
    }
}

// --- cross-check with GNU objdump ---

// objdump's MIT mnemonic ("movel", "cmpiw", "bnes") to ours without the size.
std::string objdump_base_mnemonic(std::string m) {
    // These are looked up before any letter is cut off, since some would come out wrong: "bhs"
    // would lose its s and become "bh", and "blo" has no size letter but is our "bcs".
    static const std::map<std::string, std::string> aliases = {
        {"dbra", "dbf"}, {"jbsr", "bsr"}, {"jra", "bra"}, {"linkw", "link"}, {"moveml", "movem"},
        {"movemw", "movem"}, {"movepl", "movep"}, {"movepw", "movep"}, {"bhs", "bcc"}, {"blo", "bcs"},
        {"shs", "scc"}, {"slo", "scs"}, {"dbhs", "dbcc"}, {"dblo", "dbcs"},
    };
    auto it = aliases.find(m);
    if (it != aliases.end()) return it->second;
    // A trailing size letter (b, w, l, s) follows every sized mnemonic.
    static const char* unsized[] = {"lea", "pea", "exg", "swap", "unlk", "tas", "nbcd", "abcd", "sbcd", "btst",
                                    "bchg", "bclr", "bset", "jmp", "jsr", "stop", "trap", "trapv", "rts", "rte",
                                    "rtr", "nop", "reset", "illegal", "moveq", "st", "sf", "bsr", "bra"};
    // Names such as "illegal" and "rts" end in a letter that looks like a size, so they are
    // returned whole.
    for (const char* u : unsized)
        if (m == u) return m;
    static const char* conditions[] = {"t", "f", "hi", "ls", "cc", "cs", "ne", "eq",
                                       "vc", "vs", "pl", "mi", "ge", "lt", "gt", "le"};
    // The same goes for set and decrement-branch names: "scs" would become "sc" and "dbls" would
    // become "dbl". Bcc is not in this check because its s is a real size: "bnes" is to become
    // "bne".
    for (const char* c : conditions)
        if (m == std::string("s") + c || m == std::string("db") + c) return m;
    // back() needs a non-empty string, which the %63s that fills the mnemonic guarantees.
    char last = m.back();
    if (last == 'b' || last == 'w' || last == 'l' || last == 's') m.pop_back();
    return m;
}

std::string our_base_mnemonic(const char* text) {
    // Cuts at the first blank, or keeps the whole text when there are no operands, then drops the
    // size from the dot on: "move.l d0,-(a7)" becomes "move".
    std::string m(text, strcspn(text, " "));
    size_t dot = m.find('.');
    if (dot != std::string::npos) m.resize(dot);
    return m;
}

// Writes all 65536 opcode words to a file, lets objdump decode it, and compares its lengths and
// base mnemonics with ours. Operands are not compared. Without an m68k objdump the test is
// skipped.
TEST_F(KitTest, DecoderAgreesWithObjdumpOnEveryOpcodeWord) {
    if (system("m68k-linux-gnu-objdump --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no m68k objdump";
    // Each opcode word followed by five NOPs: extension words read as $4E71,
    // and the NOPs after the instruction bring objdump back in step.
    constexpr int STRIDE = 12;
    std::string bin = std::string(QUORVEL_BINARY_DIR) + "/m68k_opcodes.bin";
    FILE* f = fopen(bin.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    for (uint32_t w = 0; w < 65536; w++) {
        // The 68000 is big-endian, so the high byte comes first. Record w starts at offset w * 12,
        // which is how its entry is found again later.
        uint8_t rec[STRIDE] = {(uint8_t)(w >> 8), (uint8_t)w};
        for (int i = 2; i < STRIDE; i += 2) rec[i] = 0x4E, rec[i + 1] = 0x71;
        fwrite(rec, 1, sizeof rec, f);
    }
    fclose(f);
    // The build folder may lie under a path with blanks or quotes: one shell word.
    std::string quoted_bin = "'";
    // Inside single quotes the shell leaves everything but a quote alone, so each quote closes the
    // string, adds an escaped one and opens it again.
    for (char c : bin) quoted_bin += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted_bin += "'";
    std::string cmd = "m68k-linux-gnu-objdump -D -b binary -m m68k:68000 " + quoted_bin;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::map<uint32_t, std::pair<int, std::string>> theirs;  // offset -> length, mnemonic
    char line[512];
    uint32_t prev = 0;
    bool have_prev = false;
    std::string prev_mnemonic;
    while (fgets(line, sizeof line, p)) {
        unsigned offset;
        char hex[64], mnemonic[64];
        // Lines without an offset, hex words and a mnemonic, such as objdump's headings, are
        // skipped.
        if (sscanf(line, " %x:\t%63[0-9a-f ]\t%63s", &offset, hex, mnemonic) != 3) continue;
        // An instruction's length is the distance to the next offset, so an entry can be stored
        // only when the following line arrives. The last line is never stored.
        if (have_prev) theirs[prev] = {int(offset - prev), prev_mnemonic};
        prev = offset;
        prev_mnemonic = mnemonic;
        have_prev = true;
    }
    pclose(p);
    remove(bin.c_str());

    int mismatches = 0;
    char text[128];
    for (uint32_t w = 0; w < 65536; w++) {
        auto it = theirs.find(w * STRIDE);
        // A missing entry means that objdump did not start an instruction at this record, so it
        // was out of step and the comparison cannot go on.
        ASSERT_NE(it, theirs.end()) << std::hex << w;
        poke16(TEST_CODE, (uint16_t)w);
        // The same five NOPs as in the file, so that both decoders read identical extension words.
        for (int i = 1; i < 6; i++) poke16(TEST_CODE + 2 * i, 0x4E71);
        unsigned length = interp_disassemble(text, TEST_CODE, INTERP_CPU_68000);
        const m68k_instr& in = m68k_decode((uint16_t)w);
        bool undefined = in.op == OP_UNDEFINED || in.op == OP_LINEA || in.op == OP_LINEF;
        std::string their_mnemonic = it->second.second;
        // Where objdump is more lenient than the 68000: it decodes coprocessor
        // instructions in line F, the pseudo-instruction "swbeg" at $4AFD, and
        // SUBQ.B to an address register, which the 68000 does not have.
        if (in.op == OP_LINEF || w == 0x4AFD || (their_mnemonic == "subqb" && ((w >> 3) & 7) == 1)) continue;
        // objdump prints ".short" for a word it cannot decode, which matches our undefined, line A
        // and line F operations.
        bool their_undefined = their_mnemonic == ".short";
        // Both sides must agree on whether the word is defined. Length and mnemonic count only for
        // defined words, since ours are printed as dc.w there.
        bool same = undefined == their_undefined &&
                    (undefined || ((int)length == it->second.first &&
                                   objdump_base_mnemonic(their_mnemonic) == our_base_mnemonic(text)));
        // Details are printed for the first 20 mismatches only, but the count goes on, so the
        // final check reports the full number.
        if (!same && ++mismatches <= 20)
            ADD_FAILURE() << std::hex << w << ": ours '" << text << "' (" << std::dec << length << ") objdump '"
                          << their_mnemonic << "' (" << it->second.first << ")";
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace

namespace {

// This is the decoder's base charge, not the cost of running the word: $4AFC has 4 here and $F518
// has 0, yet both cost 34 when executed, because the exception's time takes the place of the
// charge.
TEST(Decoder, BaseChargesOfWordsThatRaiseExceptions) {
    const std::pair<uint16_t, int> cases[] = {
        {0x4AFC, 4}, {0xA000, 4}, {0x4E74, 0}, {0x4E40, 4}, {0xF518, 0}, {0xF500, 4},
        {0xF5FF, 4}, {0xF700, 4}, {0xF800, 0}, {0xF000, 0}, {0xFFFF, 4}, {0xFE00, 0},
    };
    for (auto [word, cycles] : cases) EXPECT_EQ(m68k_decode(word).cycles, cycles) << std::hex << word;
}

// The MOVEM takes 4 bytes: the opcode and the register list word, as (a7)+ needs no extension.
TEST(Decoder, RecordOfAnInstruction) {
    const m68k_instr& in = m68k_decode(0x4CDF);  // movem.l (a7)+,<list>
    EXPECT_EQ(in.op, OP_MOVEM);
    EXPECT_EQ(in.size, 4);
    EXPECT_EQ(in.src_mode, EA_POSTINC);
    EXPECT_EQ(in.src_reg, 7);
    EXPECT_EQ(in.dst_mode, EA_REGLIST);
    EXPECT_EQ(in.dst_first, 1);
    EXPECT_EQ(m68k_instr_bytes(in), 4);
    // The opcode's 2 bytes plus a long immediate of 4.
    EXPECT_EQ(m68k_instr_bytes(m68k_decode(0x0690)), 6);   // addi.l #imm,(a0)
    // 2 for the opcode, 2 for the bit number and 4 for the absolute address.
    EXPECT_EQ(m68k_instr_bytes(m68k_decode(0x0839)), 8);   // btst #n,(xxx).l
    // Two absolute long addresses make 2 + 4 + 4 = 10, which still leaves one NOP in the 12-byte
    // records used for objdump.
    EXPECT_EQ(m68k_instr_bytes(m68k_decode(0x23F9)), 10);  // move.l (xxx).l,(xxx).l
}

}  // namespace
