// The 68000 instruction decoder: every opcode word to its instruction record,
// with the base charge of the Motorola 68000 execution-time tables.
#include "exec/m68k/m68k_decode.h"

// --- effective-address calculation times (byte/word, long), by mode ---

static const uint8_t EA_TIME_BW[EA_IMM + 1] = {0, 0, 4, 4, 6, 8, 10, 8, 12, 8, 10, 4};
// Each non-register entry is the byte/word time plus 4 for the second bus word: d16(An) costs 8 as
// a word and 12 as a long. Register modes need no bus access and stay 0.
static const uint8_t EA_TIME_L[EA_IMM + 1] = {0, 0, 8, 8, 10, 12, 14, 12, 16, 12, 14, 8};
// MOVE destination write times (Dn .. abs.L), byte/word and long.
static const uint8_t MOVE_DST_BW[EA_ABSL + 1] = {0, 0, 4, 4, 4, 8, 10, 8, 12};
// As a destination -(An) costs the same as (An), unlike as a source. The tables end at abs.L, so
// the mode must be checked as alterable before it indexes them.
static const uint8_t MOVE_DST_L[EA_ABSL + 1] = {0, 0, 8, 8, 8, 12, 14, 12, 16};
// Control-mode instructions, indexed (An), d16(An), d8(An,Xn), abs.W, abs.L,
// d16(PC), d8(PC,Xn).
static const uint8_t JMP_TIME[7] = {8, 10, 14, 10, 12, 10, 14};
// Eight more than JMP in each column, for the push of the return address.
static const uint8_t JSR_TIME[7] = {16, 18, 22, 18, 20, 18, 22};
static const uint8_t LEA_TIME[7] = {4, 8, 12, 8, 12, 8, 12};
// Eight more than LEA in each column, for the push of the computed address.
static const uint8_t PEA_TIME[7] = {12, 16, 20, 16, 20, 16, 20};
// MOVEM before the per-register time, (An) (An)+ -(An) d16 d8 abs.W abs.L d16(PC) d8(PC).
static const uint8_t MOVEM_TO_REGS[9] = {12, 12, 0, 16, 18, 16, 20, 16, 18};
// The zeros here and in MOVEM_TO_REGS stand at modes that decode_line4 rejects before it indexes
// the tables with ea - EA_IND.
static const uint8_t MOVEM_TO_MEM[9] = {8, 0, 8, 12, 14, 12, 16, 0, 0};

// Indexed by operation number, so the order must follow the OP_ enumeration exactly. The entries
// "s", "b" and "db" are bare stems; their condition is held in the record's cond field.
static const char* const OP_NAMES[OP_COUNT] = {
    "dc.w", "illegal", "dc.w", "dc.w",
    "move", "movea", "moveq", "movem", "movep", "lea", "pea", "exg", "swap",
    "link", "unlk", "clr", "s", "tas",
    "add", "adda", "addi", "addq", "addx", "sub", "suba", "subi", "subq", "subx",
    "cmp", "cmpa", "cmpi", "cmpm", "neg", "negx", "tst", "ext",
    "mulu", "muls", "divu", "divs", "chk",
    "and", "andi", "or", "ori", "eor", "eori", "not",
    "asl", "asr", "lsl", "lsr", "roxl", "roxr", "rol", "ror",
    "btst", "bchg", "bclr", "bset", "abcd", "sbcd", "nbcd",
    "bra", "bsr", "b", "db", "jmp", "jsr", "rts", "rtr", "rte",
    "trap", "trapv", "nop", "stop", "reset",
};

// Indexed by the 4-bit condition field of Scc, DBcc and Bcc.
static const char* const COND_NAMES[16] = {
    "t", "f", "hi", "ls", "cc", "cs", "ne", "eq", "vc", "vs", "pl", "mi", "ge", "lt", "gt", "le",
};

// --- mode classes ---

static const uint8_t EA_INVALID = 0xFF;

// The mode of a 3-bit mode field and 3-bit register field.
static uint8_t ea_from_fields(int mode, int reg) {
    // Modes 0-6 become the EA_ value unchanged, so the enumeration must keep Dn to d8(An,Xn) at
    // 0-6. Mode 7 has no register; its register field picks the mode instead.
    if (mode < 7) return (uint8_t)mode;
    switch (reg) {
    case 0: return EA_ABSW;
    case 1: return EA_ABSL;
    case 2: return EA_PCDISP;
    case 3: return EA_PCINDEX;
    case 4: return EA_IMM;
    default: return EA_INVALID;
    }
}

// EA_INVALID is 0xFF and would pass a test such as ea >= EA_IND, so the class tests below check
// validity first.
static bool is_valid(uint8_t ea) { return ea != EA_INVALID; }
static bool is_data(uint8_t ea) { return is_valid(ea) && ea != EA_AREG; }
// Counts the PC-relative modes and immediate as memory too; is_memory_alterable removes them.
static bool is_memory(uint8_t ea) { return is_valid(ea) && ea >= EA_IND; }
// Relies on the enumeration placing the PC-relative modes and immediate after EA_ABSL.
static bool is_alterable(uint8_t ea) { return is_valid(ea) && ea <= EA_ABSL; }
static bool is_data_alterable(uint8_t ea) { return is_data(ea) && is_alterable(ea); }
static bool is_memory_alterable(uint8_t ea) { return is_memory(ea) && is_alterable(ea); }
// Control modes give an address without changing a register, so (An)+, -(An) and immediate are
// out. The upper bound also rejects EA_INVALID.
static bool is_control(uint8_t ea) {
    return ea == EA_IND || (ea >= EA_DISP && ea <= EA_PCINDEX);
}
// Index into the control-mode timing tables.
static int control_index(uint8_t ea) { return ea == EA_IND ? 0 : ea - EA_DISP + 1; }

// The mode must be valid already: EA_INVALID would index far past the end of either table.
static int ea_time(uint8_t ea, int size) { return size == 4 ? EA_TIME_L[ea] : EA_TIME_BW[ea]; }

// Size field of bits 7-6 (0 byte, 1 word, 2 long) to bytes.
static int size_from_field(int field) { return field == 0 ? 1 : field == 1 ? 2 : 4; }

// --- record construction ---

static m68k_instr make(int op, int size, int src_mode, int src_reg, int dst_mode, int dst_reg, int cycles) {
    // Value initialization leaves data, cond and dst_first at zero; decoders that need them set
    // them on the returned record. The charge must fit in 8 bits; the largest built here is DIVS
    // from abs.L, 158 + 12 = 170.
    m68k_instr in{};
    in.op = (uint8_t)op;
    in.size = (uint8_t)size;
    in.src_mode = (uint8_t)src_mode;
    in.src_reg = (uint8_t)src_reg;
    in.dst_mode = (uint8_t)dst_mode;
    in.dst_reg = (uint8_t)dst_reg;
    in.cycles = (uint8_t)cycles;
    return in;
}

// The common result for encodings that a decoder rejects, with a charge of 0.
static m68k_instr undefined_word() { return make(OP_UNDEFINED, 0, EA_NONE, 0, EA_NONE, 0, 0); }

// Line-F words carry no 68000 instruction; the base charge of 4 on some
// blocks is kept from the kit's cycle table, where those blocks held the
// timings of later processors' coprocessor and cache instructions.
static int line_f_cycles(uint16_t w) {
    int block = w >> 8;
    if (block == 0xF5) return w == 0xF518 ? 0 : 4;
    if (block == 0xF7 || block == 0xF9 || block == 0xFB || block == 0xFD || block == 0xFF) return 4;
    return 0;
}

// --- line 0: immediates, bit operations, MOVEP ---

static m68k_instr decode_line0(uint16_t w) {
    int mode = (w >> 3) & 7, reg = w & 7;
    uint8_t ea = ea_from_fields(mode, reg);
    // Bit 8 set means a bit operation with its bit number in Dn, or MOVEP. MOVEP occupies the An
    // mode, which bit operations cannot use, so it has to be picked out before the mode checks.
    if (w & 0x0100) {
        int dreg = (w >> 9) & 7, type = (w >> 6) & 3;
        if (mode == 1) {  // MOVEP: 0000 ddd 1 oo 001 aaa
            // The low bit of type selects the long form and the high bit the direction, 0 and 1
            // being memory to register. For example, 0x0348 has type 1, so it loads a long from
            // d16(A0) into D1.
            int size = (type & 1) ? 4 : 2;
            int cycles = size == 4 ? 24 : 16;
            if (type < 2) return make(OP_MOVEP, size, EA_DISP, reg, EA_DREG, dreg, cycles);
            return make(OP_MOVEP, size, EA_DREG, dreg, EA_DISP, reg, cycles);
        }
        static const uint8_t ops[4] = {OP_BTST, OP_BCHG, OP_BCLR, OP_BSET};
        // BTST only reads, so it also accepts PC-relative and immediate operands; the other three
        // write the operand back and need an alterable one.
        if (type == 0 ? !is_data(ea) : !is_data_alterable(ea)) return undefined_word();
        // Bit operations work on all 32 bits of a data register but on a single byte of memory.
        int size = ea == EA_DREG ? 4 : 1;
        int cycles;
        if (ea == EA_DREG) {
            static const uint8_t reg_time[4] = {6, 8, 10, 8};
            cycles = reg_time[type];
        } else {
            // BTST saves the 4 cycles of the write-back: on (A0) it costs 4 + 4 = 8, while BSET
            // costs 8 + 4 = 12.
            cycles = (type == 0 ? 4 : 8) + EA_TIME_BW[ea];
        }
        return make(ops[type], size, EA_DREG, dreg, ea, reg, cycles);
    }
    int kind = (w >> 9) & 7, field = (w >> 6) & 3;
    if (kind == 4) {  // static bit operations: 0000 100 0 tt eeeeee
        static const uint8_t ops[4] = {OP_BTST, OP_BCHG, OP_BCLR, OP_BSET};
        // Unlike the form with the bit number in Dn, static BTST does not accept an immediate
        // operand.
        bool ok = field == 0 ? (is_data(ea) && ea != EA_IMM) : is_data_alterable(ea);
        if (!ok) return undefined_word();
        int size = ea == EA_DREG ? 4 : 1;
        int cycles;
        if (ea == EA_DREG) {
            static const uint8_t reg_time[4] = {10, 12, 14, 12};
            cycles = reg_time[field];
        } else {
            // Four more than the Dn form, for fetching the extension word that holds the bit
            // number; the register times above differ by the same 4.
            cycles = (field == 0 ? 8 : 12) + EA_TIME_BW[ea];
        }
        return make(ops[field], size, EA_IMM, 0, ea, reg, cycles);
    }
    // Zero marks a hole, so no operation listed here may have the number 0. Kind 4 has already
    // returned above, and kind 7 has no 68000 instruction.
    static const uint8_t ops[8] = {OP_ORI, OP_ANDI, OP_SUBI, OP_ADDI, 0, OP_EORI, OP_CMPI, 0};
    int op = ops[kind];
    if (op == 0 || field == 3) return undefined_word();
    int size = size_from_field(field);
    // An immediate destination is the encoding of CCR and SR, so it must be handled before the
    // alterable check, which would reject it.
    if (ea == EA_IMM) {  // ORI/ANDI/EORI to CCR (byte) and SR (word)
        // Only the logical operations reach the status register, with byte size for CCR and word
        // size for SR: 0x023C is ANDI to CCR and 0x027C is ANDI to SR.
        if ((op == OP_ORI || op == OP_ANDI || op == OP_EORI) && field < 2)
            return make(op, size, EA_IMM, 0, field == 0 ? EA_CCR : EA_SR, 0, 20);
        return undefined_word();
    }
    if (!is_data_alterable(ea)) return undefined_word();
    int cycles;
    // CMPI writes nothing back, so its memory forms are cheaper than those of the other
    // immediates: 8 instead of 12 for a word, 12 instead of 20 for a long.
    if (op == OP_CMPI) {
        if (ea == EA_DREG) cycles = size == 4 ? 14 : 8;
        else cycles = (size == 4 ? 12 : 8) + ea_time(ea, size);
    } else if (ea == EA_DREG) {
        cycles = size == 4 ? (op == OP_ANDI ? 14 : 16) : 8;
    } else {
        cycles = (size == 4 ? 20 : 12) + ea_time(ea, size);
    }
    return make(op, size, EA_IMM, 0, ea, reg, cycles);
}

// --- lines 1-3: MOVE and MOVEA ---

static m68k_instr decode_move(uint16_t w) {
    static const uint8_t sizes[4] = {0, 1, 4, 2};
    int size = sizes[w >> 12];
    uint8_t src = ea_from_fields((w >> 3) & 7, w & 7);
    // The destination fields are in the opposite order to the source: register in bits 11-9, mode
    // in bits 8-6.
    uint8_t dst = ea_from_fields((w >> 6) & 7, (w >> 9) & 7);
    if (!is_valid(src) || (src == EA_AREG && size == 1)) return undefined_word();
    int src_reg = w & 7, dst_reg = (w >> 9) & 7;
    // MOVEA must be split off here, because the data-alterable check below rejects An.
    if (dst == EA_AREG) {
        if (size == 1) return undefined_word();
        return make(OP_MOVEA, size, src, src_reg, EA_AREG, dst_reg, 4 + ea_time(src, size));
    }
    if (!is_data_alterable(dst)) return undefined_word();
    // For 0x22D8, MOVE.L (A0)+,(A1)+, this gives 4 + 8 + 8 = 20.
    int cycles = 4 + ea_time(src, size) + (size == 4 ? MOVE_DST_L[dst] : MOVE_DST_BW[dst]);
    return make(OP_MOVE, size, src, src_reg, dst, dst_reg, cycles);
}

// --- line 4: miscellaneous ---

static m68k_instr decode_line4(uint16_t w) {
    int mode = (w >> 3) & 7, reg = w & 7, field = (w >> 6) & 3;
    uint8_t ea = ea_from_fields(mode, reg);
    int areg = (w >> 9) & 7;
    if (w & 0x0100) {
        if (field == 2) {  // CHK.W <ea>,Dn
            if (!is_data(ea)) return undefined_word();
            return make(OP_CHK, 2, ea, reg, EA_DREG, areg, 10 + EA_TIME_BW[ea]);
        }
        if (field == 3) {  // LEA <ea>,An
            if (!is_control(ea)) return undefined_word();
            // The LEA times already include the address calculation, so no ea_time is added.
            return make(OP_LEA, 4, ea, reg, EA_AREG, areg, LEA_TIME[control_index(ea)]);
        }
        return undefined_word();
    }
    // Bit 8 is clear here, so only the even cases occur. A case that breaks continues to the
    // shared NEGX/CLR/NEG/NOT code at the end; the others return a finished record.
    switch ((w >> 8) & 0xF) {
    case 0x0:  // NEGX / MOVE from SR
        if (!is_data_alterable(ea)) return undefined_word();
        // The alterable check above serves both instructions, as MOVE from SR writes its operand
        // too.
        if (field == 3) return make(OP_MOVE, 2, EA_SR, 0, ea, reg, ea == EA_DREG ? 6 : 8 + EA_TIME_BW[ea]);
        break;
    case 0x2:  // CLR
        if (field == 3 || !is_data_alterable(ea)) return undefined_word();
        break;
    case 0x4:  // NEG / MOVE to CCR
        if (field == 3) {
            // The move only reads its operand, so PC-relative and immediate sources are allowed,
            // which NEG below must refuse.
            if (!is_data(ea)) return undefined_word();
            return make(OP_MOVE, 2, ea, reg, EA_CCR, 0, 12 + EA_TIME_BW[ea]);
        }
        if (!is_data_alterable(ea)) return undefined_word();
        break;
    case 0x6:  // NOT / MOVE to SR
        if (field == 3) {
            if (!is_data(ea)) return undefined_word();
            return make(OP_MOVE, 2, ea, reg, EA_SR, 0, 12 + EA_TIME_BW[ea]);
        }
        if (!is_data_alterable(ea)) return undefined_word();
        break;
    case 0x8:
        if (field == 0) {  // NBCD
            if (!is_data_alterable(ea)) return undefined_word();
            return make(OP_NBCD, 1, EA_NONE, 0, ea, reg, ea == EA_DREG ? 6 : 8 + EA_TIME_BW[ea]);
        }
        if (field == 1) {  // SWAP / PEA
            // Dn is not a control mode, so its place in the PEA encoding belongs to SWAP and has
            // to be tested first.
            if (ea == EA_DREG) return make(OP_SWAP, 4, EA_NONE, 0, EA_DREG, reg, 4);
            if (!is_control(ea)) return undefined_word();
            return make(OP_PEA, 4, ea, reg, EA_NONE, 0, PEA_TIME[control_index(ea)]);
        }
        // EXT / MOVEM registers to memory
        if (ea == EA_DREG) return make(OP_EXT, field == 2 ? 2 : 4, EA_NONE, 0, EA_DREG, reg, 4);
        // Storing registers takes the alterable control modes and -(An), but not (An)+. Dn has
        // already been taken by EXT.
        if (!(is_control(ea) && is_alterable(ea)) && ea != EA_PREDEC) return undefined_word();
        return make(OP_MOVEM, field == 2 ? 2 : 4, EA_REGLIST, 0, ea, reg, MOVEM_TO_MEM[ea - EA_IND]);
    case 0xA:
        if (field == 3) {
            // This word would be TAS with an immediate operand, which the next check turns into an
            // undefined word, so it must be compared first.
            if (w == 0x4AFC) return make(OP_ILLEGAL, 0, EA_NONE, 0, EA_NONE, 0, 4);
            if (!is_data_alterable(ea)) return undefined_word();
            return make(OP_TAS, 1, EA_NONE, 0, ea, reg, ea == EA_DREG ? 4 : 10 + EA_TIME_BW[ea]);
        }
        if (!is_data_alterable(ea)) return undefined_word();
        return make(OP_TST, size_from_field(field), EA_NONE, 0, ea, reg, 4 + ea_time(ea, size_from_field(field)));
    case 0xC:  // MOVEM memory to registers
        // Loading registers allows (An)+ and the PC-relative modes, but not -(An).
        if (field < 2 || !(is_control(ea) || ea == EA_POSTINC)) return undefined_word();
        {
            m68k_instr in = make(OP_MOVEM, field == 2 ? 2 : 4, ea, reg, EA_REGLIST, 0, MOVEM_TO_REGS[ea - EA_IND]);
            // The register mask directly follows the opcode word, ahead of any extension words of
            // the source address, although the register list is the destination.
            in.dst_first = 1;
            return in;
        }
    case 0xE:
        // These are the words 0x4E40-0x4E7F. Each comparison below gives only an upper bound and
        // depends on the ones before it, so their order matters: 0x4E58-0x4E5F is UNLK only
        // because LINK has already returned.
        if (field == 1) {
            if (w < 0x4E50) {  // TRAP #vector
                m68k_instr in = make(OP_TRAP, 0, EA_QUICK, 0, EA_NONE, 0, 4);
                // The trap number 0-15 is kept as it stands in the opcode.
                in.data = (int8_t)(w & 15);
                return in;
            }
            if (w < 0x4E58) return make(OP_LINK, 2, EA_AREG, reg, EA_IMM, 0, 16);
            if (w < 0x4E60) return make(OP_UNLK, 0, EA_NONE, 0, EA_AREG, reg, 12);
            if (w < 0x4E68) return make(OP_MOVE, 4, EA_AREG, reg, EA_USP, 0, 4);
            if (w < 0x4E70) return make(OP_MOVE, 4, EA_USP, 0, EA_AREG, reg, 4);
            switch (w) {
            case 0x4E70: return make(OP_RESET, 0, EA_NONE, 0, EA_NONE, 0, 132);
            case 0x4E71: return make(OP_NOP, 0, EA_NONE, 0, EA_NONE, 0, 4);
            case 0x4E72: return make(OP_STOP, 2, EA_IMM, 0, EA_NONE, 0, 4);
            case 0x4E73: return make(OP_RTE, 0, EA_NONE, 0, EA_NONE, 0, 20);
            case 0x4E75: return make(OP_RTS, 0, EA_NONE, 0, EA_NONE, 0, 16);
            case 0x4E76: return make(OP_TRAPV, 0, EA_NONE, 0, EA_NONE, 0, 4);
            case 0x4E77: return make(OP_RTR, 0, EA_NONE, 0, EA_NONE, 0, 20);
            default: return undefined_word();
            }
        }
        // For 0x4EB9, JSR abs.L, control_index gives 4 and the charge is 20.
        if (field == 2 && is_control(ea)) return make(OP_JSR, 0, ea, reg, EA_NONE, 0, JSR_TIME[control_index(ea)]);
        if (field == 3 && is_control(ea)) return make(OP_JMP, 0, ea, reg, EA_NONE, 0, JMP_TIME[control_index(ea)]);
        return undefined_word();
    default:
        return undefined_word();
    }
    // NEGX, CLR, NEG, NOT: one data-alterable operand
    static const uint8_t ops[8] = {OP_NEGX, 0, OP_CLR, 0, OP_NEG, 0, OP_NOT, 0};
    // The field cannot be 3 here, because each case that breaks has returned for it;
    // size_from_field would otherwise report a long.
    int size = size_from_field(field);
    // CLR.L (A0), for instance, costs 12 + 8 = 20.
    int cycles = ea == EA_DREG ? (size == 4 ? 6 : 4) : (size == 4 ? 12 : 8) + ea_time(ea, size);
    return make(ops[(w >> 8) & 7], size, EA_NONE, 0, ea, reg, cycles);
}

// --- line 5: ADDQ, SUBQ, Scc, DBcc ---

static m68k_instr decode_line5(uint16_t w) {
    int mode = (w >> 3) & 7, reg = w & 7, field = (w >> 6) & 3;
    uint8_t ea = ea_from_fields(mode, reg);
    // Size code 3 marks Scc and DBcc. Scc cannot write to An, so that mode encodes DBcc, whose
    // record names Dn as the counter.
    if (field == 3) {
        int cond = (w >> 8) & 15;
        m68k_instr in;
        if (mode == 1) {
            in = make(OP_DBCC, 2, EA_DREG, reg, EA_REL16, 0, 12);
        } else {
            if (!is_data_alterable(ea)) return undefined_word();
            // On Dn, Scc takes 6 cycles when the condition holds and 4 when it does not. Only the
            // always-true condition is known at decode time; the others are given 4.
            int cycles = ea == EA_DREG ? (cond == CC_T ? 6 : 4) : 8 + EA_TIME_BW[ea];
            in = make(OP_SCC, 1, EA_NONE, 0, ea, reg, cycles);
        }
        in.cond = (uint8_t)cond;
        return in;
    }
    int size = size_from_field(field);
    // ADDQ and SUBQ may change An, but only as a word or long.
    if (!is_alterable(ea) || (ea == EA_AREG && size == 1)) return undefined_word();
    int cycles;
    // An address register costs 8 at both sizes, while Dn costs 4 for byte and word.
    if (ea == EA_DREG) cycles = size == 4 ? 8 : 4;
    else if (ea == EA_AREG) cycles = 8;
    else cycles = (size == 4 ? 12 : 8) + ea_time(ea, size);
    m68k_instr in = make(w & 0x0100 ? OP_SUBQ : OP_ADDQ, size, EA_QUICK, 0, ea, reg, cycles);
    int quick = (w >> 9) & 7;
    // The 3-bit field covers 1-8 by letting 0 mean 8: 0x5088 is ADDQ.L #8,A0.
    in.data = (int8_t)(quick == 0 ? 8 : quick);
    return in;
}

// --- line 6: branches ---

static m68k_instr decode_line6(uint16_t w) {
    int cond = (w >> 8) & 15;
    // Conditions 0 and 1 would mean always and never; among the branches these codes are BRA and
    // BSR instead.
    int op = cond == CC_T ? OP_BRA : cond == CC_F ? OP_BSR : OP_BCC;
    int cycles = op == OP_BSR ? 18 : 10;
    m68k_instr in;
    // A zero displacement byte means that a 16-bit displacement word follows, so the short form
    // can never hold 0. The size field records which form it is.
    if ((w & 0xFF) == 0) {
        in = make(op, 2, EA_REL16, 0, EA_NONE, 0, cycles);
    } else {
        in = make(op, 1, EA_REL8, 0, EA_NONE, 0, cycles);
        // The cast keeps the sign: 0x60FE gives -2, a branch to itself, since displacements count
        // from the address after the opcode word.
        in.data = (int8_t)(w & 0xFF);
    }
    in.cond = (uint8_t)cond;
    return in;
}

// --- lines 8, 9, B, C, D: two-operand arithmetic and logic ---

static m68k_instr decode_arith(uint16_t w) {
    int line = w >> 12;
    int dreg = (w >> 9) & 7, opmode = (w >> 6) & 7, mode = (w >> 3) & 7, reg = w & 7;
    uint8_t ea = ea_from_fields(mode, reg);
    int op_ea_to_reg = 0, op_reg_to_ea = 0;
    switch (line) {
    case 0x8: op_ea_to_reg = OP_OR; op_reg_to_ea = OP_OR; break;
    case 0x9: op_ea_to_reg = OP_SUB; op_reg_to_ea = OP_SUB; break;
    // Line B is the only one whose operation depends on the direction: CMP into a register, EOR to
    // the operand.
    case 0xB: op_ea_to_reg = OP_CMP; op_reg_to_ea = OP_EOR; break;
    case 0xC: op_ea_to_reg = OP_AND; op_reg_to_ea = OP_AND; break;
    case 0xD: op_ea_to_reg = OP_ADD; op_reg_to_ea = OP_ADD; break;
    }
    bool logic = line == 0x8 || line == 0xC;
    // Opmodes 3 and 7 carry no ordinary size: they are multiply and divide on the logic lines, and
    // word and long arithmetic on An on the others.
    if (opmode == 3 || opmode == 7) {
        int size = opmode == 3 ? 2 : 4;
        if (logic) {  // MULU/MULS, DIVU/DIVS: word source
            if (!is_data(ea)) return undefined_word();
            int op = line == 0x8 ? (opmode == 3 ? OP_DIVU : OP_DIVS) : (opmode == 3 ? OP_MULU : OP_MULS);
            // The divide bases are the tables' worst cases, whereas 38 is the multiply time before
            // the part that depends on the source's bits.
            int base = op == OP_DIVU ? 140 : op == OP_DIVS ? 158 : 38;
            return make(op, 2, ea, reg, EA_DREG, dreg, base + EA_TIME_BW[ea]);
        }
        if (!is_valid(ea)) return undefined_word();  // ADDA, SUBA, CMPA
        int op = line == 0x9 ? OP_SUBA : line == 0xB ? OP_CMPA : OP_ADDA;
        int cycles;
        // CMPA costs 6 plus the operand time at both sizes. ADDA and SUBA cost 8 plus it for a
        // word; for a long the base is 6 from memory but 8 from a register or immediate, so ADDA.L
        // (A0),A1 is 6 + 8 = 14.
        if (op == OP_CMPA) cycles = 6 + ea_time(ea, size);
        else if (size == 2) cycles = 8 + EA_TIME_BW[ea];
        else cycles = (ea <= EA_AREG || ea == EA_IMM ? 8 : 6) + EA_TIME_L[ea];
        return make(op, size, ea, reg, EA_AREG, dreg, cycles);
    }
    // Opmodes 0-2 and 4-6 share the same size code in their low two bits; the value 3 has returned
    // above.
    int size = size_from_field(opmode & 3);
    if (opmode < 3) {  // <ea>,Dn
        // An is no source for byte operations, nor for AND and OR at any size.
        if (!is_valid(ea) || (ea == EA_AREG && (size == 1 || logic))) return undefined_word();
        int cycles;
        if (size != 4) cycles = 4 + EA_TIME_BW[ea];
        else if (op_ea_to_reg == OP_CMP) cycles = 6 + EA_TIME_L[ea];
        else cycles = (ea <= EA_AREG || ea == EA_IMM ? 8 : 6) + EA_TIME_L[ea];
        return make(op_ea_to_reg, size, ea, reg, EA_DREG, dreg, cycles);
    }
    // opmode 4-6: register or predecrement pairs, EXG, or Dn,<ea>
    if (mode <= 1) {
        // Register modes cannot be the destination of Dn,<ea>, so their encodings carry other
        // instructions. All paths through this switch return, so the code after it sees only modes
        // 2-7.
        switch (line) {
        case 0x8:
        case 0xC:
            if (opmode == 4) {  // SBCD / ABCD
                int op = line == 0x8 ? OP_SBCD : OP_ABCD;
                if (mode == 0) return make(op, 1, EA_DREG, reg, EA_DREG, dreg, 6);
                return make(op, 1, EA_PREDEC, reg, EA_PREDEC, dreg, 18);
            }
            if (line == 0xC) {  // EXG
                // The register in bits 11-9 is always the first operand. Opmode 5 exchanges two
                // registers of one kind and opmode 6 a Dn with an An; opmode 6 with mode 0 is
                // undefined.
                if (opmode == 5 && mode == 0) return make(OP_EXG, 4, EA_DREG, dreg, EA_DREG, reg, 6);
                if (opmode == 5 && mode == 1) return make(OP_EXG, 4, EA_AREG, dreg, EA_AREG, reg, 6);
                if (opmode == 6 && mode == 1) return make(OP_EXG, 4, EA_DREG, dreg, EA_AREG, reg, 6);
            }
            return undefined_word();
        case 0xB:
            // EOR has no An destination, and that mode encodes CMPM, which steps both address
            // registers.
            if (mode == 1) return make(OP_CMPM, size, EA_POSTINC, reg, EA_POSTINC, dreg, size == 4 ? 20 : 12);
            return make(OP_EOR, size, EA_DREG, dreg, EA_DREG, reg, size == 4 ? 8 : 4);  // EOR Dn,Dn
        default: {  // ADDX / SUBX
            int op = line == 0x9 ? OP_SUBX : OP_ADDX;
            // Mode bit 0 selects between a Dn pair and a -(An) pair. The source is in bits 2-0 and
            // the destination in bits 11-9.
            if (mode == 0) return make(op, size, EA_DREG, reg, EA_DREG, dreg, size == 4 ? 8 : 4);
            return make(op, size, EA_PREDEC, reg, EA_PREDEC, dreg, size == 4 ? 30 : 18);
        }
        }
    }
    // Rejects PC-relative, immediate and invalid modes. ADD.W D1,(A0) passes and costs 8 + 4 = 12.
    if (!is_memory_alterable(ea)) return undefined_word();
    return make(op_reg_to_ea, size, EA_DREG, dreg, ea, reg, (size == 4 ? 12 : 8) + ea_time(ea, size));
}

// --- line E: shifts and rotates ---

static m68k_instr decode_shift(uint16_t w) {
    // Both tables are in the order of the 2-bit type code: arithmetic, logical, rotate through X,
    // rotate.
    static const uint8_t right_ops[4] = {OP_ASR, OP_LSR, OP_ROXR, OP_ROR};
    static const uint8_t left_ops[4] = {OP_ASL, OP_LSL, OP_ROXL, OP_ROL};
    int field = (w >> 6) & 3, reg = w & 7;
    bool left = (w & 0x0100) != 0;
    // The memory form keeps its type in bits 11-9, where the register form has its count, so the
    // two are decoded separately.
    if (field == 3) {  // memory word, one bit
        int type = (w >> 9) & 7;
        uint8_t ea = ea_from_fields((w >> 3) & 7, reg);
        // Types 4-7 have no 68000 shift.
        if (type > 3 || !is_memory_alterable(ea)) return undefined_word();
        return make(left ? left_ops[type] : right_ops[type], 2, EA_NONE, 0, ea, reg, 8 + EA_TIME_BW[ea]);
    }
    int type = (w >> 3) & 3, count = (w >> 9) & 7;
    int size = size_from_field(field);
    int op = left ? left_ops[type] : right_ops[type];
    // The time of 2 cycles per bit shifted is not included, as a count in a register is unknown at
    // decode time.
    int cycles = size == 4 ? 8 : 6;
    // Bit 5 set makes the count field a data register number, so here 0 means D0 and not 8.
    if (w & 0x0020) return make(op, size, EA_DREG, count, EA_DREG, reg, cycles);
    m68k_instr in = make(op, size, EA_QUICK, 0, EA_DREG, reg, cycles);
    // An immediate count of 0 means 8: 0xE188 is LSL.L #8,D0.
    in.data = (int8_t)(count == 0 ? 8 : count);
    return in;
}

// --- the whole word ---

static m68k_instr decode_word(uint16_t w) {
    switch (w >> 12) {
    case 0x0: return decode_line0(w);
    case 0x1: case 0x2: case 0x3: return decode_move(w);
    case 0x4: return decode_line4(w);
    case 0x5: return decode_line5(w);
    case 0x6: return decode_line6(w);
    case 0x7:
        // Bit 8 must be clear in MOVEQ.
        if (w & 0x0100) return undefined_word();
        {
            m68k_instr in = make(OP_MOVEQ, 4, EA_QUICK, 0, EA_DREG, (w >> 9) & 7, 4);
            // Stored signed, so that 0x70FF carries -1 for the long written to D0.
            in.data = (int8_t)(w & 0xFF);
            return in;
        }
    case 0xA: return make(OP_LINEA, 0, EA_NONE, 0, EA_NONE, 0, 4);
    case 0xE: return decode_shift(w);
    case 0xF: return make(OP_LINEF, 0, EA_NONE, 0, EA_NONE, 0, line_f_cycles(w));
    default: return decode_arith(w);
    }
}

// --- the table ---

static m68k_instr decode_table[65536];  // the record of every opcode word
static bool decode_table_built;         // set once the table is filled

const m68k_instr& m68k_decode(uint16_t opcode) {
    // The first call decodes all 65536 words; later calls are a single table lookup. The records
    // do not change after that, so a returned reference stays valid for the rest of the run.
    if (!decode_table_built) {
        // The counter is wider than 16 bits because a uint16_t would wrap from 65535 to 0 and
        // never end the loop.
        for (uint32_t w = 0; w < 65536; w++) decode_table[w] = decode_word((uint16_t)w);
        decode_table_built = true;
    }
    return decode_table[opcode];
}

// A number outside the enumeration, negative ones included, gives "?" rather than a read outside
// the table.
const char* m68k_op_name(int op) { return op >= 0 && op < OP_COUNT ? OP_NAMES[op] : "?"; }

// The mask keeps the index within 0-15 for any argument.
const char* m68k_cond_name(int cond) { return COND_NAMES[cond & 15]; }
