// The printer's own state and the pieces its two files share: lines and
// temporaries, the cycle and instruction charges waiting to be added, and
// operand access (addresses, reads, writes) in the routines' one form.
#pragma once

#include <cstdint>
#include <string>

#include "recompiler.h"

struct emitter {
    std::string text;             // the routine printed so far
    const rec_routine* routine;   // the routine being printed
    int indent;                   // spaces in front of the next line
    int temp;                     // next temporary's number inside the instruction
    int pending_cycles;           // charges of instructions performed but not yet added
    int pending_instructions;
    bool unrenderable;            // the instruction has an operand or operation with no printed form
};

// A line at the current indentation.
void emit_line(emitter& e, const char* format, ...) __attribute__((format(printf, 2, 3)));
// A fresh local name for the instruction being printed ("s3").
std::string emit_temp(emitter& e, const char* prefix);
// "0x1234u".
std::string emit_hex(uint32_t value);
// "base + 0x2u" or "base - 0x2u" for a signed constant.
std::string emit_plus(const std::string& base, int32_t value);
// The test of a condition code, which the compiler folds ("m68k_test_cond(cpu_state, CC_EQ)").
std::string emit_condition(int cond);

// --- accounting ---

// One more instruction performed, with its cycles.
void emit_charge(emitter& e, int cycles);
// Adds the waiting charges to the counters: before a bus access, a call out,
// an exit, a budget test, or a label where other paths join.
void emit_flush_charges(emitter& e);

// --- operands ---

// An effective address: a constant, or a local holding it.
struct ea_ref {
    bool constant;
    uint32_t value;    // the constant
    std::string expr;  // C++ expression of the address
};

// Computes a memory operand's address with the register step of (An)+ and
// -(An), at the point where the interpreter computes it.
ea_ref emit_operand_address(emitter& e, const rec_operand& op, int size);
// Reads a value of the size (zero-extended into a uint32_t local) from memory.
std::string emit_read_memory(emitter& e, const ea_ref& address, int size);
void emit_write_memory(emitter& e, const ea_ref& address, int size, const std::string& value);
// A long written low word first (MOVE.L and MOVEM.L to -(An)).
void emit_write_long_low_first(emitter& e, const ea_ref& address, const std::string& value);
// The value of a source operand of the size, in a local.
std::string emit_read_operand(emitter& e, const rec_operand& op, int size);
// Writes a destination that is not read first.
void emit_write_operand(emitter& e, const rec_operand& op, int size, const std::string& value);
// Replaces the low byte, word or all of a data register.
void emit_write_data_register(emitter& e, int reg, int size, const std::string& value);

// A read-modify-write destination: the address is computed once, by the read.
struct rmw_site {
    const rec_operand* op;
    ea_ref address;
};
std::string emit_read_modify(emitter& e, const rec_operand& op, int size, rmw_site* site);
void emit_write_back(emitter& e, const rmw_site& site, int size, const std::string& value);

// --- instructions ---

// X, N, Z, V and C from the low five bits of a value: RTR, MOVE to CCR and the
// immediates to CCR.
void emit_split_ccr(emitter& e, const std::string& ccr);

// The instruction's charge known at translation time: its base charge with
// the additions of MOVEM registers and immediate shift counts.
int emit_instruction_charge(const rec_instr& ins);
// 1 when an instruction's first action may reach outside the routine's
// registers (a bus access, a call out, an exit), so its charge goes first.
int emit_touches_outside(const rec_instr& ins);
// Prints a data instruction (everything that goes on with the next
// instruction, CHK and the divisions included); 0 when it is not one.
int emit_data_instruction(emitter& e, const rec_instr& ins);
