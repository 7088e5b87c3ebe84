// The recompiler's stages and the records passed between them: the code image
// of a ROM set (program ROM, bank 0 of the banked window, system ROM), the
// decoded instruction with its extension words resolved, the analysis that
// finds entry points and lays code out into routines, and the printer that
// writes the routines in their one form with the entry table.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "exec/m68k/m68k_decode.h"
#include "recompiled/entry_table.h"

// --- code image (rec_image.cpp) ---

enum code_region : int {
    REGION_NONE = -1,    // RAM, I/O, mirrors, or bits above 23 set: never translated
    REGION_PROGRAM = 0,  // $000000-$0FFFFF
    REGION_WINDOW = 1,   // $200000-$2FFFFF, as it reads with bank 0 selected
    REGION_SYSTEM = 2,   // $C00000-$C1FFFF, the first copy of the system ROM
};

constexpr uint32_t PROGRAM_ROM_FIRST = 0x000000, PROGRAM_ROM_END = 0x100000;
constexpr uint32_t WINDOW_FIRST = 0x200000, WINDOW_END = 0x300000;
constexpr uint32_t SYSTEM_ROM_FIRST = 0xC00000, SYSTEM_ROM_END = 0xC20000;

// The ROM set as the loaders give it: the program region (fixed megabyte, then
// the banks) and the 128 KB system ROM, both in big-endian 68000 order.
struct code_image {
    const uint8_t* program;
    uint64_t program_size;
    const uint8_t* system_rom;
};

void image_set(const code_image& image);
// Region of a 32-bit address; an address with any of bits 24-31 set has none.
int image_region(uint32_t address);
// 1 when [address, address + bytes) lies inside one region.
int image_contains(uint32_t address, uint32_t bytes);
// A byte or word of the image as the 68000 reads it there (bank 0 in the window).
uint8_t image_read8(uint32_t address);
uint16_t image_read16(uint32_t address);

// --- decoding (rec_decode.cpp) ---

// One operand with its extension words resolved to constants.
struct rec_operand {
    uint8_t mode;    // m68k_ea
    uint8_t reg;     // register 0-7
    uint32_t value;  // EA_DISP: sign-extended displacement; EA_INDEX, EA_PCINDEX:
                     // the brief extension word; EA_ABSW, EA_ABSL, EA_PCDISP: the
                     // address (32 bits, .W sign-extended); EA_IMM: the data cut to
                     // its size; EA_QUICK: the quick value; EA_REGLIST: the mask;
                     // EA_REL8, EA_REL16: the branch target (32 bits, not reduced)
    uint32_t base;   // EA_PCINDEX: the extension word's address plus its displacement
};

struct rec_instr {
    uint32_t address;
    uint16_t opcode;
    uint8_t length;  // bytes, opcode word and extension words
    m68k_instr in;   // the shared decoder's record
    rec_operand src;
    rec_operand dst;
};

// How an instruction passes control on, for the layout and the printer.
enum flow_kind {
    FLOW_NEXT,      // goes on with the next instruction
    FLOW_MAY_TRAP,  // goes on, or raises an exception (CHK, DIVU, DIVS, TRAPV)
    FLOW_BRANCH,    // Bcc: the target or the next instruction
    FLOW_DBCC,      // DBcc: the target or the next instruction
    FLOW_BRA,       // BRA: the target
    FLOW_CALL,      // BSR, JSR: leaves; the next instruction is the call's continuation
    FLOW_JUMP,      // JMP: leaves
    FLOW_RETURN,    // RTS, RTR, RTE: leaves
    FLOW_SR_WRITE,  // MOVE, ANDI, ORI, EORI to SR: leaves for the next instruction
    FLOW_TRAP,      // TRAP, ILLEGAL, undefined, line A, line F: leaves through the exception
    FLOW_STOP,      // STOP: never translated, left to the interpreter
};

// Decodes the instruction at an address; 0 when it does not lie wholly inside
// one region of the image.
int recomp_decode(uint32_t address, rec_instr* out);
int recomp_flow(const rec_instr& ins);
// The constant target of a branch, jump or call, when it has one: Bcc, BRA
// and DBcc reduced to 24 bits, BSR and the JMP/JSR absolute and PC-relative
// forms as 32-bit values.
int recomp_constant_target(const rec_instr& ins, uint32_t* target);
// The disassembly of the instruction at an address ("move.w d0,(a1)+").
std::string recomp_disassemble(uint32_t address);

// --- analysis (rec_analyse.cpp) ---

struct rec_routine {
    int region;
    std::vector<uint32_t> entries;      // ascending; entries[0] names the routine
    std::vector<rec_instr> code;        // the instructions it translates, ascending
    std::map<uint32_t, int> index;      // address -> position in code
    bool contains(uint32_t address) const { return index.count(address) != 0; }
};

struct translation {
    std::vector<rec_routine> routines;  // ascending by first entry
    std::set<uint32_t> entry_points;    // every entry of every routine
    uint64_t instruction_count;         // translated instructions, all routines
};

struct analysis_options {
    uint32_t routine_instruction_limit;  // a routine stops growing past this many instructions
};

// Reads a miss-list file of "%06X" lines; 0, or -1 after an "error: " line.
int recomp_read_miss_list(const char* path, std::vector<uint32_t>* addresses);
// The entry points found in the image itself: the vectors of the program
// region and of the system ROM, the game's entry stubs and the system ROM's
// call table.
void recomp_image_roots(std::vector<uint32_t>* roots);
// 1 when an address can be an entry point: even, inside a region, decodable
// and not an instruction left to the interpreter.
int recomp_entry_candidate(uint32_t address);
// Lays the code reachable from the roots out into routines.
void recomp_analyse(const std::vector<uint32_t>& roots, const analysis_options& options, translation* out);

// --- printing (rec_emit_routine.cpp, rec_emit_data.cpp, rec_emit_operand.cpp, rec_output.cpp) ---

// The C++ of one routine; 0, or -1 after an "error: " line naming an
// instruction the printer has no form for.
int emit_routine(const rec_routine& routine, std::string* text);
// Writes the routine files and entry_table.cpp into a directory; 0, or -1
// after an "error: " line. Nothing is written unless every routine printed.
int emit_write_translation(const translation& t, const rom_fingerprint& fingerprint, const char* directory,
                      int file_count);
