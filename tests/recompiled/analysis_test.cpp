// The recompiler's stages on small images of hand-placed words: regions and
// roots, entry points and routine layout, the miss list, the printed form,
// the written files, and the fingerprint that start-up checks.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/app.h"
#include "app/app_internal.h"
#include "exec/cpu.h"
#include "recompiler.h"
#include "support/test_support.h"

namespace {

constexpr uint16_t ILLEGAL = 0x4AFC;
constexpr uint16_t NOP = 0x4E71;
constexpr uint16_t RTS = 0x4E75;
constexpr uint16_t JMP_ABS_L = 0x4EF9;
constexpr uint16_t JMP_A6 = 0x4ED6;
constexpr uint16_t STOP = 0x4E72;
constexpr uint16_t MOVE_TO_SR_IMM = 0x46FC;
constexpr uint16_t CHK_D1_D0 = 0x4181;
constexpr uint16_t BSR_W = 0x6100;
constexpr uint16_t DBF_D1 = 0x51C9;
// The register goes in bits 9-11 and the value in the low byte: moveq(1, 10) is 0x720A.
inline uint16_t moveq(int reg, int value) { return (uint16_t)(0x7000 | reg << 9 | (value & 0xFF)); }
// The displacement counts from the address after this word, so 0x7E at $200000 reaches $200080. It
// must not be 0, which selects the form with a 16-bit displacement word.
inline uint16_t bra_s(int displacement) { return (uint16_t)(0x6000 | (displacement & 0xFF)); }

// Holds a blank program and system ROM in which a test places words with code(). analyse() then
// fills t from the given roots, and the lookup helpers read t, so they mean nothing before that
// call.
class Analysis : public ::testing::Test {
protected:
    // The first megabyte is program ROM at $000000, the second is bank 0 of the window at $200000,
    // and the third is bank 1.
    std::vector<uint8_t> program = std::vector<uint8_t>(0x300000);
    std::vector<uint8_t> system_rom = std::vector<uint8_t>(0x20000);
    // One test analyses twice into this object and expects exactly two routines each time, so
    // recomp_analyse has to replace the old contents rather than add to them.
    translation t;

    void SetUp() override {
        // A path that runs off the placed words meets ILLEGAL. Zeros would decode as ORI.B and
        // look like more code.
        for (size_t i = 0; i < program.size(); i += 2) put(program, i, ILLEGAL);
        for (size_t i = 0; i < system_rom.size(); i += 2) put(system_rom, i, ILLEGAL);
        for (uint32_t v = 0; v < 64; v++) {  // vectors nowhere: no roots of their own
            // Only the high word is set, so each vector reads $FFFF4AFC, which lies in no region.
            put(program, 4 * v, 0xFFFF);
            put(system_rom, 4 * v, 0xFFFF);
        }
        use_image();
    }

    void use_image() {
        // The page pointers lead straight into the two vectors. Words placed later are seen
        // without another call, but resizing a vector would leave the pointers dangling.
        image_set(code_image{program.data(), program.size(), system_rom.data()});
        // The disassembler of the comments reads through the page tables.
        for (int page = 0; page < 16; page++) cpu_state.read_pages[page] = program.data() + 0x10000 * page;
        // Window pages $20-$2F start at offset 0x100000 of the program image, so $200000 shows
        // bank 0.
        for (int page = 0; page < 16; page++)
            cpu_state.read_pages[0x20 + page] = program.data() + 0x100000 + 0x10000 * page;
        cpu_state.read_pages[0xC0] = system_rom.data();
        cpu_state.read_pages[0xC1] = system_rom.data() + 0x10000;
    }

    // Stores a word high byte first. The position is an offset in the image, not a 68000 address;
    // code() does that conversion.
    static void put(std::vector<uint8_t>& image, size_t at, uint16_t w) {
        image[at] = (uint8_t)(w >> 8);
        image[at + 1] = (uint8_t)w;
    }

    // Words from a 68000 address on (program ROM, window bank 0, or system ROM).
    void code(uint32_t address, std::initializer_list<uint16_t> words) {
        for (uint16_t w : words) {
            // The highest region is tested first, since a system ROM address would also pass the
            // window test. $200000 becomes offset 0x100000 of the program image.
            if (address >= SYSTEM_ROM_FIRST) put(system_rom, address - SYSTEM_ROM_FIRST, w);
            else if (address >= WINDOW_FIRST) put(program, address - WINDOW_FIRST + 0x100000, w);
            else put(program, address, w);
            address += 2;
        }
    }

    // The limit is the largest number of instructions in one routine. The default is far above
    // what the small programs here need, so only a test that passes its own limit sees cuts.
    void analyse(std::vector<uint32_t> roots, uint32_t limit = 2000) {
        recomp_analyse(roots, analysis_options{limit}, &t);
    }

    // Gives null when no routine has the entry. The pointer leads into t.routines and goes stale
    // at the next analyse().
    const rec_routine* routine_with_entry(uint32_t entry) const {
        for (const rec_routine& r : t.routines)
            for (uint32_t e : r.entries)
                if (e == entry) return &r;
        return nullptr;
    }

    bool is_entry(uint32_t address) const { return t.entry_points.count(address) != 0; }

    // The printed routine that has an entry point, "" when it cannot be printed.
    std::string printed(uint32_t entry) const {
        std::string text;
        // The address must be an entry point, because the result of the lookup is dereferenced
        // unchecked.
        return emit_routine(*routine_with_entry(entry), &text) == 0 ? text : "";
    }
};

}  // namespace

TEST_F(Analysis, RegionsAndTheWindowsBankZero) {
    code(0x200000, {0x1234});
    // put() takes an image offset, so this is the third megabyte, while the code() call above
    // wrote at offset 0x100000.
    put(program, 0x200000, 0x5678);  // bank 1 of the window: never read
    EXPECT_EQ(image_read16(0x200000), 0x1234);
    EXPECT_EQ(image_region(0x0FFFFE), REGION_PROGRAM);
    EXPECT_EQ(image_region(0x100000), REGION_NONE);
    EXPECT_EQ(image_region(0x2FFFFE), REGION_WINDOW);
    EXPECT_EQ(image_region(0xC1FFFE), REGION_SYSTEM);
    EXPECT_EQ(image_region(0xC20000), REGION_NONE);    // a mirror of the system ROM
    EXPECT_EQ(image_region(0x01000000), REGION_NONE);  // bits above 23
    // Four bytes from $0FFFFE would end at $100001, past the last program address $0FFFFF.
    EXPECT_FALSE(image_contains(0x0FFFFE, 4));         // an instruction running out of its region
}

TEST_F(Analysis, RootsComeFromVectorsStubsAndTheCallTable) {
    // A vector lies at four times its number: 2 gives $08, and 25 gives $64 in the system ROM.
    code(0x000008, {0x0000, 0x1000});  // program vector 2
    code(0x000004, {0x0000, 0x1003});  // an odd reset PC: no entry
    code(0xC00064, {0x00C0, 0x2000});  // system vector 25
    // Both the stub's own address and its target $3000 become entry points.
    code(0x000122, {JMP_ABS_L, 0x0000, 0x3000});
    code(0x000128, {NOP});             // no JMP: no stub
    // Two JMPs of six bytes each, at $C00402 and $C00408. The NOP at $C0040E ends the table.
    code(0xC00402, {JMP_ABS_L, 0x0000, 0x4000, JMP_ABS_L, 0x00C0, 0x5000, NOP});
    std::vector<uint32_t> roots;
    recomp_image_roots(&roots);
    analyse(roots);
    for (uint32_t entry : {0x001000u, 0xC02000u, 0x000122u, 0x003000u, 0xC00402u, 0xC00408u, 0x004000u, 0xC05000u})
        EXPECT_TRUE(is_entry(entry)) << std::hex << entry;
    for (uint32_t other : {0x001003u, 0x000128u, 0xC0040Eu}) EXPECT_FALSE(is_entry(other)) << std::hex << other;
    // The stubs are one-instruction routines.
    EXPECT_EQ(routine_with_entry(0xC00402)->code.size(), 1u);
}

TEST_F(Analysis, EntryPointsWhereRoutinesHandControlBack) {
    code(0x001000, {
                       moveq(0, 1),             // 1000
                       BSR_W, 0x00FC,           // 1002: bsr.w $1100; continuation 1006
                       MOVE_TO_SR_IMM, 0x2000,  // 1006: continuation 100A
                       CHK_D1_D0,               // 100A: continuation 100C
                       DBF_D1, 0xFFF2,          // 100C: dbf d1,$1000 (loop head)
                       JMP_ABS_L, 0x0000, 0x2002,  // 1010: a jump always leaves: exit target
                   });
    code(0x001100, {RTS});
    // $2004 + $0F is $2013. The branch itself is still a valid entry point; only its odd target is
    // refused.
    code(0x002002, {bra_s(0x0F)});  // an odd target: no entry point
    analyse({0x001000});
    const rec_routine* r = routine_with_entry(0x001000);
    ASSERT_NE(r, nullptr);
    // $1006 follows the call. An interrupt let in by the SR write returns to $100A, and a CHK trap
    // returns to $100C. $1010 is reached only by falling out of the DBF, so it is no entry point.
    std::vector<uint32_t> expected = {0x001000, 0x001006, 0x00100A, 0x00100C};
    EXPECT_EQ(r->entries, expected);
    EXPECT_TRUE(is_entry(0x001100));  // the call target: a routine of its own
    EXPECT_TRUE(is_entry(0x002002));
    EXPECT_FALSE(is_entry(0x002013));
    EXPECT_EQ(routine_with_entry(0x001100)->code.size(), 1u);
}

TEST_F(Analysis, StopEndsThePathAndIsNeverAnEntryPoint) {
    code(0x001000, {moveq(0, 1), STOP, 0x2000, bra_s(-6)});  // the BRA goes back to the STOP
    // The STOP at $1002 is asked for as a root and is also the target of the BRA ($1008 - 6), yet
    // neither makes it an entry point.
    analyse({0x001000, 0x001002, 0x001006});
    EXPECT_FALSE(is_entry(0x001002));
    const rec_routine* r = routine_with_entry(0x001000);
    ASSERT_NE(r, nullptr);
    // Only the MOVEQ is left: the path ends before the STOP, not after it.
    EXPECT_EQ(r->code.size(), 1u);
    ASSERT_NE(routine_with_entry(0x001006), nullptr);
}

TEST_F(Analysis, TheWindowIsLeftThroughExitsOnly) {
    code(0x200000, {bra_s(0x7E)});  // $200080
    code(0x200080, {JMP_ABS_L, 0x0000, 0x1000});
    code(0x001000, {RTS});
    analyse({0x200000});
    const rec_routine* r = routine_with_entry(0x200000);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->region, REGION_WINDOW);
    // The BRA stays inside the window, so its target joins the same routine. The JMP goes to
    // program ROM, so its target becomes a routine of that region.
    EXPECT_EQ(r->code.size(), 2u);
    EXPECT_TRUE(is_entry(0x001000));
    EXPECT_EQ(routine_with_entry(0x001000)->region, REGION_PROGRAM);
}

TEST_F(Analysis, ALongRoutineIsCutAndGoesOnAtAnEntryPoint) {
    for (uint32_t a = 0x001000; a < 0x001100; a += 2) code(a, {NOP});
    code(0x001100, {RTS});
    analyse({0x001000}, 16);
    // 0x80 NOPs and the RTS: cutting neither loses an instruction nor counts one twice.
    EXPECT_EQ(t.instruction_count, 0x81u);
    for (const rec_routine& r : t.routines) {
        EXPECT_LE(r.code.size(), 16u);
        uint32_t next = r.code.back().address + r.code.back().length;
        // A routine that ends in a NOP was cut there, since a NOP does not leave. Control has to
        // go on at the next address, so a routine must be enterable there.
        if (r.code.back().in.op == OP_NOP) {
            EXPECT_TRUE(is_entry(next)) << std::hex << next;
        }
    }
}

TEST_F(Analysis, PcRelativeJumpTableTargetsBecomeEntryPoints) {
    // Both operands address the table at $100A: $1004 + 6 for the MOVE and $1008 + 2 for the JMP.
    // Each table word is an offset from $100A, so 0x0006 leads to $1010, 0x000A to $1014 and
    // 0x000E to $1018.
    code(0x001000, {
                       0xD040,          // add.w d0,d0
                       0x303B, 0x0006,  // move.w $100A(pc,d0.w),d0
                       0x4EFB, 0x0002,  // jmp $100A(pc,d0.w)
                       0x0006, 0x000A, 0x000E,  // $100A: the table
                       moveq(1, 10), JMP_A6,    // $1010
                       moveq(1, 11), JMP_A6,    // $1014
                       moveq(1, 12), JMP_A6,    // $1018
                   });
    analyse({0x001000});
    for (uint32_t target : {0x001010u, 0x001014u, 0x001018u}) EXPECT_TRUE(is_entry(target)) << std::hex << target;
    EXPECT_FALSE(is_entry(0x00101C));  // the word after the last case is no table entry
}

TEST_F(Analysis, TheTableIsSortedAndEachRoutineKeepsToItsRegion) {
    // Both calls reach $1100: $1002 + $FE and $1008 + $F8.
    code(0x001000, {BSR_W, 0x00FE, moveq(0, 1), BSR_W, 0x00F8, JMP_A6});
    code(0x001100, {bra_s(-0x10)});
    code(0xC00800, {BSR_W, 0x00FE, RTS});
    code(0xC00900, {RTS});
    // The roots are given out of order on purpose, so the ascending order checked below has to
    // come from the analysis.
    analyse({0xC00800, 0x001100, 0x001000});
    uint32_t previous = 0;
    bool first = true;
    for (const rec_routine& r : t.routines) {
        // The flag exempts the first routine, which has no predecessor. After it the order is
        // strict, so two routines cannot share a first entry.
        EXPECT_TRUE(first || r.entries[0] > previous);
        previous = r.entries[0];
        first = false;
        for (uint32_t e : r.entries) {
            EXPECT_EQ(image_region(e), r.region);
            EXPECT_TRUE(r.contains(e));
        }
    }
    std::set<uint32_t> all;
    for (const rec_routine& r : t.routines) all.insert(r.entries.begin(), r.entries.end());
    EXPECT_EQ(all, t.entry_points);  // each entry point in exactly one routine
}

TEST_F(Analysis, PrintedForm) {
    code(0x001000, {moveq(0, 1), BSR_W, 0x00FC, moveq(1, 2), RTS});
    code(0x001100, {RTS});
    // Ten calls in a row, each with the next address as its continuation. With the start that
    // makes eleven entries, $2000 to $2028 in steps of 4, enough for the printer to switch from a
    // plain chain of compares to a tree.
    for (uint32_t a = 0x002000; a < 0x002028; a += 4) code(a, {BSR_W, 0x00FE});
    code(0x002028, {RTS});
    analyse({0x001000, 0x002000});
    std::string text = printed(0x001000);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // text begins with the prologue. An entry that matches no compare has to end in the fatal call
    // and not fall into the first label.
    EXPECT_EQ(text.rfind("void rec_001000() {\n    const uint32_t entry = cpu_state.pc;\n"
                         "    if (entry == 0x001000u) goto L_001000;\n"
                         "    if (entry == 0x001006u) goto L_001006;\n"
                         "    exec_fatal_bad_entry(entry);\n",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("    // 001000: moveq #1,d0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    // 001002: bsr.w $1100\n"), std::string::npos) << text;
    // The pushed return address is printed as a constant, the address after the four-byte BSR.
    EXPECT_NE(text.find("mem_write32(cpu_state.a[7], 0x001006u);"), std::string::npos) << text;

    // Many entries are found by a tree of compares, never a computed jump.
    std::string chain = printed(0x002000);
    EXPECT_NE(chain.find("if (entry < 0x"), std::string::npos) << chain;
    EXPECT_EQ(chain.find("switch"), std::string::npos);
    EXPECT_EQ(chain.find("goto *"), std::string::npos);
}

TEST_F(Analysis, FilesAreWrittenWithTheSortedTable) {
    // The BSR at $1000 calls $1002 + $FE = $1100 and continues at $1004. With the system ROM root
    // that makes four entry points in three routines.
    code(0x001000, {BSR_W, 0x00FE, RTS});
    code(0x001100, {RTS});
    code(0xC00800, {RTS});
    analyse({0xC00800, 0x001000});
    std::string dir = (std::filesystem::temp_directory_path() / "quorvel-recompiler-test").string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    rom_fingerprint fingerprint = {1, 0x11111111, 0x300000, 0x22222222};
    // One routine file for each of the three parts asked for, and the table in a file of its own.
    ASSERT_EQ(emit_write_translation(t, fingerprint, dir.c_str(), 3), 0);
    for (const char* name : {"routines_00.cpp", "routines_01.cpp", "routines_02.cpp", "entry_table.cpp"})
        EXPECT_TRUE(std::filesystem::exists(dir + "/" + name)) << name;
    std::ifstream in(dir + "/entry_table.cpp");
    std::stringstream table;
    table << in.rdbuf();
    const std::string text = table.str();
    size_t a = text.find("{0x001000, rec_001000}"), b = text.find("{0x001004, rec_001000}"),
           c = text.find("{0x001100, rec_001100}"), d = text.find("{0xC00800, rec_c00800}");
    // npos is the largest size_t, so a missing a, b or c already fails the chain of compares
    // below. Only d needs a check of its own.
    ASSERT_NE(d, std::string::npos) << text;
    EXPECT_TRUE(a < b && b < c && c < d) << text;
    EXPECT_NE(text.find("const uint64_t entry_table_count = 4;"), std::string::npos);
    EXPECT_NE(text.find(".program_crc = 0x11111111u"), std::string::npos);
    // The writer does not create a missing directory; it reports failure.
    EXPECT_EQ(emit_write_translation(t, fingerprint, (dir + "/missing").c_str(), 1), -1);
    std::filesystem::remove_all(dir);
}

// Instructions the printer has no form for must stop it, not vanish from
// the routine: a STOP (never laid into a routine by the analysis) and a jump
// whose operand record is not a memory operand.
TEST_F(Analysis, AnInstructionWithoutAFormStopsThePrinterBeforeAnyFileIsWritten) {
    struct unprintable {
        uint16_t words[2];
        void (*spoil)(rec_instr&);  // what turns the decoded record into one without a form
        const char* error;
    };
    // The STOP has no printed form as decoded, so its spoil function does nothing. The JMP could
    // be printed, so its operand mode is changed to a data register. Its message still reads jmp
    // (a6), because that text comes from the words in the image and not from the altered record.
    const unprintable cases[] = {
        {{STOP, 0x2000}, [](rec_instr&) {}, "error: cannot translate the instruction at $001102: stop #$2000\n"},
        {{JMP_A6, NOP}, [](rec_instr& ins) { ins.src.mode = EA_DREG; },
         "error: cannot translate the instruction at $001102: jmp (a6)\n"},
    };
    for (const unprintable& c : cases) {
        code(0x001000, {RTS});
        code(0x001100, {NOP, c.words[0], c.words[1]});
        analyse({0x001000, 0x001100});
        ASSERT_EQ(t.routines.size(), 2u);
        rec_routine& r = t.routines[1];  // printed after the first routine, into the second file
        ASSERT_EQ(r.entries[0], 0x001100u);
        rec_instr ins;
        ASSERT_NE(recomp_decode(0x001102, &ins), 0);
        c.spoil(ins);
        // The analysis would never put these records into a routine, so they are spliced in by
        // hand.
        r.code.resize(1);  // the NOP, then the instruction without a form
        // The index maps an address to its position in code and has to be rebuilt along with it.
        r.index = {{0x001100, 0}, {ins.address, 1}};
        r.code.push_back(ins);

        test_support::temp_dir dir("quorvel-recompiler-error");
        ASSERT_FALSE(dir.path().empty());
        rom_fingerprint fingerprint = {1, 0, 0x300000, 0};
        // Capturing starts just before the call, so the comparison below covers everything the
        // writer prints, and nothing from the analysis.
        testing::internal::CaptureStderr();
        EXPECT_EQ(emit_write_translation(t, fingerprint, dir.path().c_str(), 2), -1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.error);
        EXPECT_TRUE(std::filesystem::is_empty(dir.path()));  // not even the routines printed before it
    }
}

TEST(MissList, LinesOfHexadecimalAddresses) {
    std::string path = (std::filesystem::temp_directory_path() / "quorvel-misses-test.txt").string();
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is read. The text mixes a CRLF ending with an empty line, and both are accepted.
    std::ofstream(path) << "000122\r\n\n00AB12\nC00400\n";
    std::vector<uint32_t> got;
    ASSERT_EQ(recomp_read_miss_list(path.c_str(), &got), 0);
    EXPECT_EQ(got, (std::vector<uint32_t>{0x000122, 0x00AB12, 0xC00400}));

    std::ofstream(path) << "000122\n12 34\n";
    testing::internal::CaptureStderr();
    EXPECT_EQ(recomp_read_miss_list(path.c_str(), &got), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "error: " + path + ":2: not an address\n");
    std::filesystem::remove(path);

    testing::internal::CaptureStderr();
    // The file was just removed, so this is the failure to open, which has a message without a
    // line number.
    EXPECT_EQ(recomp_read_miss_list(path.c_str(), &got), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "error: cannot open " + path + "\n");
}

TEST(Fingerprint, RoutinesFitOnlyTheSetTheyWereMadeFrom) {
    // The standard check value of CRC-32 for these nine digits.
    EXPECT_EQ(rom_crc32((const uint8_t*)"123456789", 9), 0xCBF43926u);
    // This program links the routines of the fixture set.
    const char* dir = QUORVEL_BINARY_DIR "/roms/recompiled";
    uint8_t* program = load_program_region(dir, &bwbrawl3_description);
    uint64_t size = 0;
    uint8_t* system = load_file(dir, "sysrom-e2.bin", &size);
    ASSERT_NE(program, nullptr);
    ASSERT_NE(system, nullptr);
    load_swap16(system, SYSTEM_ROM_SIZE);
    EXPECT_EQ(recompiled_routines_fit(program, bwbrawl3_description.program_size, system), 1);
    program[0x1000] ^= 1;
    EXPECT_EQ(recompiled_routines_fit(program, bwbrawl3_description.program_size, system), 0);
    // Flipping the same bit again restores the program, so the next mismatch can come only from
    // the system ROM.
    program[0x1000] ^= 1;
    system[0x400] ^= 1;
    EXPECT_EQ(recompiled_routines_fit(program, bwbrawl3_description.program_size, system), 0);
    free(program);
    free(system);
}
