// The disassembler: one instruction in Motorola syntax, printed from the
// decoder's record, its extension words read through the disassembler
// callbacks.
#include <cstdio>
#include <cstring>

#include "exec/m68k/m68k_internal.h"

// Turns the opcode word at an address into text: the word is decoded, the mnemonic is formed, then
// the two operands are formatted in the order their extension words lie in memory and joined by a
// comma. One ext_cursor goes by reference through both operand calls, so each case must consume
// exactly the words its mode owns, because the next operand starts where the last one stopped. The
// final cursor position also gives the returned length. Undefined, line-A and line-F words skip
// all this and print as a data word.
constexpr int DISASM_BUFFER_BYTES = 128;  // the caller's buffer, NUL included

// The extension words of the instruction being printed.
struct ext_cursor {
    uint32_t address;  // 68000 address of the next extension word
};

// Only the address handed to the callback is masked. The cursor itself keeps counting, so the
// length taken from it stays right for an instruction that runs over the top of the address space.
static uint32_t next_word(ext_cursor& c) {
    uint32_t v = interp_dasm_read16(c.address & M68K_ADDRESS_MASK);
    c.address += 2;
    return v;
}

static uint32_t next_long(ext_cursor& c) {
    uint32_t v = interp_dasm_read32(c.address & M68K_ADDRESS_MASK);
    c.address += 4;
    return v;
}

// "$1A" or "-$1A" for a signed displacement.
static void format_signed(char* out, size_t n, int32_t v) {
    // Negating in 64 bits keeps the most negative int32_t defined, since its magnitude does not
    // fit in 32 signed bits.
    if (v < 0) snprintf(out, n, "-$%X", (unsigned)-(int64_t)v);
    else snprintf(out, n, "$%X", (unsigned)v);
}

// "d0-d3/a0/a6" from a mask whose bit i names register i (D0-D7, A0-A7).
static void format_register_list(char* out, size_t n, uint32_t mask) {
    size_t len = 0;
    out[0] = 0;
    for (int i = 0; i < 16; i++) {
        if (!(mask & (1u << i))) continue;
        // Mask $410F has bits 0-3, 8 and 14 set and gives "d0-d3/a0/a6"; mask $0180 gives "d7/a0",
        // not one run.
        int last = i;
        // A run stays within the data or the address registers.
        while (last + 1 < 16 && (last + 1) % 8 != 0 && (mask & (1u << (last + 1)))) last++;
        char name = i < 8 ? 'd' : 'a';
        if (last > i) {
            len += (size_t)snprintf(out + len, n - len, "%s%c%d-%c%d", len ? "/" : "", name, i & 7, name, last & 7);
        } else {
            len += (size_t)snprintf(out + len, n - len, "%s%c%d", len ? "/" : "", name, i & 7);
        }
        // snprintf returns the length it wanted to write, so after a truncation len can reach n,
        // and n - len would then wrap to a huge size.
        if (len >= n) return;
        // Resumes after the run; the loop's own increment steps to last + 1.
        i = last;
    }
}

// MOVEM to -(An) stores its mask backwards, with bit 0 for A7 and bit 15 for D0. Mirroring the 16
// bits, $8000 to $0001 for example, gives the order format_register_list expects.
static uint32_t reverse_mask(uint32_t mask) {
    uint32_t r = 0;
    for (int i = 0; i < 16; i++)
        if (mask & (1u << i)) r |= 1u << (15 - i);
    return r;
}

// Extension word: bit 15 picks A or D, bits 14-12 the register, bit 11 long or word, and the low
// byte is a signed displacement. With base "a0", $38FE prints "-$2(a0,d3.l)". The PC form prints
// the resolved address from `base_value` and ignores `base`.
static void format_index(char* out, size_t n, const char* base, uint32_t ext, uint32_t base_value, bool pc) {
    char disp[16];
    char xreg = (ext & 0x8000) ? 'a' : 'd';
    char xsize = (ext & 0x0800) ? 'l' : 'w';
    int reg = (ext >> 12) & 7;
    if (pc) {
        uint32_t target = base_value + (uint32_t)(int32_t)(int8_t)ext;
        snprintf(out, n, "$%X(pc,%c%d.%c)", target & M68K_ADDRESS_MASK, xreg, reg, xsize);
        return;
    }
    format_signed(disp, sizeof disp, (int8_t)ext);
    snprintf(out, n, "%s(%s,%c%d.%c)", disp, base, xreg, reg, xsize);
}

// One operand; `size` is its width for immediates. The instruction's own
// address `pc` is kept for branch targets.
static void format_operand(char* out, size_t n, const m68k_instr& in, int mode, int reg, int size, ext_cursor& c,
                           uint32_t pc, bool predec_list) {
    char areg[4];
    snprintf(areg, sizeof areg, "a%d", reg);
    switch (mode) {
    case EA_DREG: snprintf(out, n, "d%d", reg); break;
    case EA_AREG: snprintf(out, n, "a%d", reg); break;
    case EA_IND: snprintf(out, n, "(a%d)", reg); break;
    case EA_POSTINC: snprintf(out, n, "(a%d)+", reg); break;
    case EA_PREDEC: snprintf(out, n, "-(a%d)", reg); break;
    case EA_DISP: {
        char disp[16];
        format_signed(disp, sizeof disp, (int16_t)next_word(c));
        snprintf(out, n, "%s(a%d)", disp, reg);
        break;
    }
    case EA_INDEX: format_index(out, n, areg, next_word(c), 0, false); break;
    // Printed as stored, without the sign extension: ($8000).w stands for the address $FFFF8000.
    case EA_ABSW: snprintf(out, n, "($%X).w", next_word(c)); break;
    case EA_ABSL: snprintf(out, n, "($%X).l", next_long(c)); break;
    case EA_PCDISP: {
        // PC-relative operands count from the address of their extension word, so it is saved
        // before next_word moves the cursor. A word of $0010 at $1002 prints $1012.
        uint32_t base = c.address;
        uint32_t target = base + (uint32_t)(int32_t)(int16_t)next_word(c);
        snprintf(out, n, "$%X(pc)", target & M68K_ADDRESS_MASK);
        break;
    }
    case EA_PCINDEX: {
        uint32_t base = c.address;
        format_index(out, n, "pc", next_word(c), base, true);
        break;
    }
    case EA_IMM:
        if (size == 4) snprintf(out, n, "#$%X", next_long(c));
        else snprintf(out, n, "#$%X", next_word(c) & (size == 1 ? 0xFF : 0xFFFF));
        break;
    case EA_QUICK: snprintf(out, n, "#%d", in.data); break;
    case EA_SR: snprintf(out, n, "sr"); break;
    case EA_CCR: snprintf(out, n, "ccr"); break;
    case EA_USP: snprintf(out, n, "usp"); break;
    case EA_REGLIST: {
        uint32_t mask = next_word(c);
        format_register_list(out, n, predec_list ? reverse_mask(mask) : mask);
        break;
    }
    // Counts from the word after the opcode: displacement -2 at $1000 prints $1000, a branch to
    // itself.
    case EA_REL8: snprintf(out, n, "$%X", (pc + 2 + (uint32_t)(int32_t)in.data) & M68K_ADDRESS_MASK); break;
    case EA_REL16: {
        uint32_t base = c.address;
        snprintf(out, n, "$%X", (base + (uint32_t)(int32_t)(int16_t)next_word(c)) & M68K_ADDRESS_MASK);
        break;
    }
    // EA_NONE leaves an empty string, which interp_disassemble reads as "no operand".
    default: out[0] = 0; break;
    }
}

// Whether the mnemonic carries a size suffix.
static bool prints_size(const m68k_instr& in) {
    // These print bare whatever size the record holds.
    switch (in.op) {
    case OP_MOVEQ: case OP_LEA: case OP_PEA: case OP_EXG: case OP_SWAP: case OP_LINK: case OP_UNLK:
    case OP_SCC: case OP_TAS: case OP_NBCD: case OP_ABCD: case OP_SBCD: case OP_BTST: case OP_BCHG:
    case OP_BCLR: case OP_BSET: case OP_JMP: case OP_JSR: case OP_DBCC: case OP_STOP: case OP_TRAP:
        return false;
    default:
        return in.size != 0;
    }
}

static void format_mnemonic(char* out, size_t n, const m68k_instr& in) {
    const char* name = m68k_op_name(in.op);
    switch (in.op) {
    case OP_BCC: case OP_DBCC: case OP_SCC:
        snprintf(out, n, "%s%s", name, m68k_cond_name(in.cond));
        break;
    default:
        snprintf(out, n, "%s", name);
        break;
    }
    size_t len = strlen(out);
    // The suffix of a branch tells where its displacement is stored, not an operand size.
    if (in.op == OP_BRA || in.op == OP_BSR || in.op == OP_BCC) {
        snprintf(out + len, n - len, in.src_mode == EA_REL8 ? ".s" : ".w");
    } else if (prints_size(in)) {
        snprintf(out + len, n - len, ".%c", in.size == 1 ? 'b' : in.size == 2 ? 'w' : 'l');
    }
}

// Returns the bytes consumed. The caller's buffer must hold DISASM_BUFFER_BYTES; the last
// parameter is ignored.
unsigned interp_disassemble(char* buffer, uint32_t address, int) {
    uint16_t opcode = interp_dasm_read16(address & M68K_ADDRESS_MASK);
    const m68k_instr& in = m68k_decode(opcode);
    if (in.op == OP_UNDEFINED || in.op == OP_LINEA || in.op == OP_LINEF) {
        snprintf(buffer, DISASM_BUFFER_BYTES, "dc.w $%04X", opcode);
        return 2;
    }
    char mnemonic[16], src[48] = "", dst[48] = "";
    format_mnemonic(mnemonic, sizeof mnemonic, in);
    ext_cursor c{address + 2};
    bool bit_op = in.op == OP_BTST || in.op == OP_BCHG || in.op == OP_BCLR || in.op == OP_BSET;
    // A bit number is one word even when the operand is long. With size 4 the immediate would be
    // read as two words and everything after it would shift, the returned length included.
    int src_size = bit_op ? 1 : in.size;
    bool predec_list = in.op == OP_MOVEM && in.dst_mode == EA_PREDEC;
    // The text order stays source, destination; only the order of reading changes. MOVEM to
    // registers has its mask word ahead of the source's own extension words.
    if (in.dst_first) {
        format_operand(dst, sizeof dst, in, in.dst_mode, in.dst_reg, in.size, c, address, predec_list);
        format_operand(src, sizeof src, in, in.src_mode, in.src_reg, src_size, c, address, predec_list);
    } else {
        format_operand(src, sizeof src, in, in.src_mode, in.src_reg, src_size, c, address, predec_list);
        format_operand(dst, sizeof dst, in, in.dst_mode, in.dst_reg, in.size, c, address, predec_list);
    }
    // A lone operand may sit in either slot of the record, so both are tested.
    if (src[0] && dst[0]) snprintf(buffer, DISASM_BUFFER_BYTES, "%s %s,%s", mnemonic, src, dst);
    else if (src[0] || dst[0]) snprintf(buffer, DISASM_BUFFER_BYTES, "%s %s", mnemonic, src[0] ? src : dst);
    else snprintf(buffer, DISASM_BUFFER_BYTES, "%s", mnemonic);
    return (unsigned)(c.address - address);
}
