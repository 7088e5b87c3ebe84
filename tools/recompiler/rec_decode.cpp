// Decoding for the recompiler: the shared decoder's record of an opcode word,
// with the instruction's extension words read from the image and resolved to
// constants (displacements, absolute and PC-relative addresses, immediates,
// register masks, branch targets), and the disassembly for the comments.
#include "exec/m68k/m68k.h"
#include "recompiler.h"

// --- extension words ---

static uint32_t sign_extend16(uint32_t v) { return (uint32_t)(int32_t)(int16_t)v; }
static uint32_t sign_extend8(uint32_t v) { return (uint32_t)(int32_t)(int8_t)v; }

// Reads the extension words of one operand at `cursor` and moves past them.
// `size` is the operand's width for immediates.
static void resolve_operand(rec_operand* op, const m68k_instr& in, int mode, int reg, int size,
                            uint32_t instruction_address, uint32_t* cursor) {
    op->mode = (uint8_t)mode;
    op->reg = (uint8_t)reg;
    op->value = 0;
    op->base = 0;
    uint32_t at = *cursor;
    switch (mode) {
    case EA_DISP:
        op->value = sign_extend16(image_read16(at));
        break;
    case EA_INDEX:
        op->value = image_read16(at);
        break;
    case EA_ABSW:
        op->value = sign_extend16(image_read16(at));
        break;
    case EA_ABSL:
        op->value = (uint32_t)image_read16(at) << 16 | image_read16(at + 2);
        break;
    case EA_PCDISP:
        // PC-relative operands count from the extension word's own address.
        op->value = at + sign_extend16(image_read16(at));
        break;
    case EA_PCINDEX:
        op->value = image_read16(at);
        op->base = at + sign_extend8(op->value);
        break;
    case EA_IMM:
        if (size == 4) op->value = (uint32_t)image_read16(at) << 16 | image_read16(at + 2);
        else op->value = image_read16(at) & (size == 1 ? 0xFFu : 0xFFFFu);
        break;
    case EA_QUICK:
        op->value = (uint32_t)(int32_t)in.data;
        break;
    case EA_REGLIST:
        op->value = image_read16(at);
        break;
    case EA_REL8:
        op->value = instruction_address + 2 + sign_extend8((uint32_t)in.data);
        break;
    case EA_REL16:
        op->value = at + sign_extend16(image_read16(at));
        break;
    default:
        break;
    }
    *cursor = at + 2 * (uint32_t)m68k_ea_ext_words(mode, size);
}

// --- public ---

int recomp_decode(uint32_t address, rec_instr* out) {
    if ((address & 1) || !image_contains(address, 2)) return 0;
    uint16_t opcode = image_read16(address);
    const m68k_instr& in = m68k_decode(opcode);
    int length = m68k_instr_bytes(in);
    if (!image_contains(address, (uint32_t)length)) return 0;
    out->address = address;
    out->opcode = opcode;
    out->length = (uint8_t)length;
    out->in = in;
    // Bit numbers take one word whatever the operation's size.
    bool bit_op = in.op == OP_BTST || in.op == OP_BCHG || in.op == OP_BCLR || in.op == OP_BSET;
    int src_size = bit_op ? 1 : in.size;
    uint32_t cursor = address + 2;
    if (in.dst_first) {
        resolve_operand(&out->dst, in, in.dst_mode, in.dst_reg, in.size, address, &cursor);
        resolve_operand(&out->src, in, in.src_mode, in.src_reg, src_size, address, &cursor);
    } else {
        resolve_operand(&out->src, in, in.src_mode, in.src_reg, src_size, address, &cursor);
        resolve_operand(&out->dst, in, in.dst_mode, in.dst_reg, in.size, address, &cursor);
    }
    return 1;
}

int recomp_flow(const rec_instr& ins) {
    const m68k_instr& in = ins.in;
    switch (in.op) {
    case OP_BCC: return FLOW_BRANCH;
    case OP_DBCC: return FLOW_DBCC;
    case OP_BRA: return FLOW_BRA;
    case OP_BSR: case OP_JSR: return FLOW_CALL;
    case OP_JMP: return FLOW_JUMP;
    case OP_RTS: case OP_RTR: case OP_RTE: return FLOW_RETURN;
    case OP_TRAP: case OP_ILLEGAL: case OP_UNDEFINED: case OP_LINEA: case OP_LINEF: return FLOW_TRAP;
    case OP_STOP: return FLOW_STOP;
    case OP_CHK: case OP_DIVU: case OP_DIVS: case OP_TRAPV: return FLOW_MAY_TRAP;
    case OP_MOVE: case OP_ANDI: case OP_ORI: case OP_EORI:
        return in.dst_mode == EA_SR ? FLOW_SR_WRITE : FLOW_NEXT;
    default:
        return FLOW_NEXT;
    }
}

int recomp_constant_target(const rec_instr& ins, uint32_t* target) {
    const m68k_instr& in = ins.in;
    switch (in.op) {
    case OP_BCC: case OP_BRA:
        // Branches are reduced to the 24-bit bus, as the 68000's address lines see them.
        *target = ins.src.value & 0xFFFFFF;
        return 1;
    case OP_DBCC:
        if (in.cond == CC_T) return 0;  // DBT never branches
        *target = ins.dst.value & 0xFFFFFF;
        return 1;
    case OP_BSR:
        // A call's target is its 32-bit sum: near address 0 it keeps its high bits.
        *target = ins.src.value;
        return 1;
    case OP_JMP: case OP_JSR:
        if (ins.src.mode == EA_ABSW || ins.src.mode == EA_ABSL || ins.src.mode == EA_PCDISP) {
            *target = ins.src.value;
            return 1;
        }
        return 0;
    default:
        return 0;
    }
}

std::string recomp_disassemble(uint32_t address) {
    char text[INTERP_DISASSEMBLY_BYTES];
    text[0] = '\0';
    interp_disassemble(text, address, INTERP_CPU_68000);
    return text;
}
