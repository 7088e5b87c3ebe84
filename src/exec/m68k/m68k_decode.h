// The one 68000 instruction decoder: an opcode word becomes an instruction
// record (operation, size, operands, extension-word layout, base charge).
// The interpreter builds its handler table from these records, the
// disassembler prints them, and the recompiler emits code for them.
#pragma once

#include <cstdint>

// Operations. One per 68000 instruction as the manual names it; the forms of
// an instruction (register or memory destination, immediate or register count)
// are told apart by the operand modes of the record.
enum m68k_op : uint8_t {
    OP_UNDEFINED,  // no 68000 instruction claims the word: vector 4
    OP_ILLEGAL,    // the ILLEGAL word $4AFC: vector 4
    OP_LINEA,      // $Axxx: vector 10
    OP_LINEF,      // $Fxxx: vector 11
    // data movement
    OP_MOVE, OP_MOVEA, OP_MOVEQ, OP_MOVEM, OP_MOVEP, OP_LEA, OP_PEA, OP_EXG, OP_SWAP,
    OP_LINK, OP_UNLK, OP_CLR, OP_SCC, OP_TAS,
    // arithmetic
    OP_ADD, OP_ADDA, OP_ADDI, OP_ADDQ, OP_ADDX, OP_SUB, OP_SUBA, OP_SUBI, OP_SUBQ, OP_SUBX,
    OP_CMP, OP_CMPA, OP_CMPI, OP_CMPM, OP_NEG, OP_NEGX, OP_TST, OP_EXT,
    OP_MULU, OP_MULS, OP_DIVU, OP_DIVS, OP_CHK,
    // logic
    OP_AND, OP_ANDI, OP_OR, OP_ORI, OP_EOR, OP_EORI, OP_NOT,
    // shifts and rotates
    OP_ASL, OP_ASR, OP_LSL, OP_LSR, OP_ROXL, OP_ROXR, OP_ROL, OP_ROR,
    // bits and decimal
    OP_BTST, OP_BCHG, OP_BCLR, OP_BSET, OP_ABCD, OP_SBCD, OP_NBCD,
    // program flow
    OP_BRA, OP_BSR, OP_BCC, OP_DBCC, OP_JMP, OP_JSR, OP_RTS, OP_RTR, OP_RTE,
    OP_TRAP, OP_TRAPV, OP_NOP, OP_STOP, OP_RESET,
    // status register: MOVE to/from SR, CCR and USP use OP_MOVE with the
    // operand modes EA_SR, EA_CCR and EA_USP; ANDI/ORI/EORI to SR or CCR are
    // OP_ANDI/OP_ORI/OP_EORI with those destinations.
    OP_COUNT
};

// Operand modes. The first twelve are the 68000's effective-address modes in
// the order of the manual; the rest are the fixed operands of some opcodes.
enum m68k_ea : uint8_t {
    EA_DREG,     // Dn
    EA_AREG,     // An
    EA_IND,      // (An)
    EA_POSTINC,  // (An)+
    EA_PREDEC,   // -(An)
    EA_DISP,     // d16(An): one extension word
    EA_INDEX,    // d8(An,Xn): one brief extension word
    EA_ABSW,     // (xxx).W: one word, sign-extended
    EA_ABSL,     // (xxx).L: two words
    EA_PCDISP,   // d16(PC): one word
    EA_PCINDEX,  // d8(PC,Xn): one word
    EA_IMM,      // #data: one word (byte, word) or two (long)
    EA_NONE,     // no operand
    EA_QUICK,    // data held in the opcode word (record field `data`)
    EA_SR,       // the status register
    EA_CCR,      // the condition-code register
    EA_USP,      // the user stack pointer
    EA_REGLIST,  // MOVEM register mask: one word
    EA_REL8,     // branch displacement in the opcode word (record field `data`)
    EA_REL16,    // branch displacement word
    EA_MODE_COUNT
};

// Condition codes of Bcc, Scc and DBcc, as encoded in bits 11-8.
enum m68k_cond : uint8_t {
    CC_T, CC_F, CC_HI, CC_LS, CC_CC, CC_CS, CC_NE, CC_EQ,
    CC_VC, CC_VS, CC_PL, CC_MI, CC_GE, CC_LT, CC_GT, CC_LE
};

// The decoded form of one opcode word.
struct m68k_instr {
    uint8_t op;        // m68k_op
    uint8_t size;      // operand size in bytes: 1, 2, 4, or 0 where none applies
    uint8_t src_mode;  // m68k_ea
    uint8_t src_reg;   // register 0-7 of the source (D or A by the mode)
    uint8_t dst_mode;  // m68k_ea
    uint8_t dst_reg;   // register 0-7 of the destination
    uint8_t cond;      // condition code (Bcc, Scc, DBcc); 0 elsewhere
    uint8_t cycles;    // base charge: 68000 time including the EA calculation
    int8_t data;       // EA_QUICK value or EA_REL8 displacement
    uint8_t dst_first; // 1 when the destination's extension words come first (MOVEM to registers)
};

constexpr int M68K_MAX_INSTR_BYTES = 10;

// The record of an opcode word. The table is built on first use.
const m68k_instr& m68k_decode(uint16_t opcode);

// Extension words an operand of the given mode takes (size for EA_IMM).
inline int m68k_ea_ext_words(int mode, int size) {
    switch (mode) {
    case EA_DISP: case EA_INDEX: case EA_ABSW: case EA_PCDISP: case EA_PCINDEX:
    case EA_REGLIST: case EA_REL16:
        return 1;
    case EA_ABSL:
        return 2;
    case EA_IMM:
        return size == 4 ? 2 : 1;
    default:
        return 0;
    }
}

// Whole instruction length in bytes: the opcode word and its extension words.
inline int m68k_instr_bytes(const m68k_instr& in) {
    int src_size = in.size;
    // Bit numbers and the STOP/LINK/CCR/SR immediates have their own width.
    if (in.op == OP_BTST || in.op == OP_BCHG || in.op == OP_BCLR || in.op == OP_BSET) src_size = 1;
    return 2 + 2 * (m68k_ea_ext_words(in.src_mode, src_size) + m68k_ea_ext_words(in.dst_mode, in.size));
}

// The plain operation of an immediate or quick form (ADDI and ADDQ are ADD,
// CMPI is CMP, ...); any other operation is its own.
constexpr int m68k_base_operation(int op) {
    switch (op) {
    case OP_ADDI: case OP_ADDQ: return OP_ADD;
    case OP_SUBI: case OP_SUBQ: return OP_SUB;
    case OP_ANDI: return OP_AND;
    case OP_ORI: return OP_OR;
    case OP_EORI: return OP_EOR;
    case OP_CMPI: return OP_CMP;
    default: return op;
    }
}

// Mnemonic of an operation, lower case, without size ("move", "bcc" prints by condition).
const char* m68k_op_name(int op);
// Two-letter name of a condition ("t", "f", "hi", ...).
const char* m68k_cond_name(int cond);
