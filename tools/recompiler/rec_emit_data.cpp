// The data instructions in the routines' form: every one makes its operand
// accesses in the interpreter's order and takes its result and condition
// codes from the shared 68000 model (m68k_semantics.h) or the runtime's
// helpers, so that a routine and the interpreter agree bit for bit.
#include <cstdio>

#include "rec_emit.h"

// Exception vectors of the instructions that may trap.
constexpr int VECTOR_ZERO_DIVIDE = 5;
constexpr int VECTOR_CHK = 6;
// All the trap vectors here are handed to cpu_take_exception together with the address of the
// following instruction, so the handler's RTE resumes after the instruction that trapped.
constexpr int VECTOR_TRAPV = 7;

// MOVEM: 4 more cycles per register for a word transfer, 8 for a long.
constexpr int MOVEM_WORD_PER_REGISTER = 4;
constexpr int MOVEM_LONG_PER_REGISTER = 8;

// --- classification ---

static bool memory_mode(int mode) { return mode >= EA_IND && mode <= EA_PCINDEX; }

// Starts from recomp_flow, so CHK, the divisions, TRAPV and SR writes give 1 even when their
// operands are registers. For the rest the decoded operand modes decide, apart from the opcodes
// listed in the second switch.
int emit_touches_outside(const rec_instr& ins) {
    const m68k_instr& in = ins.in;
    switch (recomp_flow(ins)) {
    case FLOW_NEXT: break;
    default: return 1;  // may leave, call out or trap
    }
    switch (in.op) {
    // LEA has a memory mode as its source, so the test in the default case would wrongly count it
    // as a bus access.
    case OP_LEA: return 0;  // computes an address, reads nothing
    // PEA, LINK and UNLK access the stack through A7, which their operand modes do not show, so
    // they are named here instead of being left to memory_mode.
    case OP_PEA: case OP_LINK: case OP_UNLK: case OP_MOVEM: case OP_MOVEP: return 1;
    default: return memory_mode(in.src_mode) || memory_mode(in.dst_mode);
    }
}

// Gives only what is fixed once the instruction is decoded. Costs that depend on register
// contents, such as a shift count held in a register, are printed as run-time code by the emitter
// of that instruction.
int emit_instruction_charge(const rec_instr& ins) {
    const m68k_instr& in = ins.in;
    switch (in.op) {
    case OP_MOVEM: {
        // The register list is the source when storing and the destination when loading. Only the
        // number of set bits matters, so the reversed mask of -(An) needs no special case: a
        // MOVEM.L with mask 0x00FF adds 8 * 8 = 64 cycles.
        uint32_t mask = in.src_mode == EA_REGLIST ? ins.src.value : ins.dst.value;
        int per_register = in.size == 4 ? MOVEM_LONG_PER_REGISTER : MOVEM_WORD_PER_REGISTER;
        return in.cycles + per_register * __builtin_popcount(mask);
    }
    case OP_ASL: case OP_ASR: case OP_LSL: case OP_LSR: case OP_ROL: case OP_ROR: case OP_ROXL: case OP_ROXR:
        // Each step of an immediate count costs 2; a register count is added at run time.
        return in.cycles + (in.src_mode == EA_QUICK ? 2 * in.data : 0);
    default:
        return in.cycles;
    }
}

// --- small pieces ---

static const char* dreg_name(int reg) {
    // The strings are static, so callers may hold the returned pointer for as long as they like,
    // even while they request other names.
    static const char* const names[8] = {"cpu_state.d[0]", "cpu_state.d[1]", "cpu_state.d[2]", "cpu_state.d[3]",
                                         "cpu_state.d[4]", "cpu_state.d[5]", "cpu_state.d[6]", "cpu_state.d[7]"};
    return names[reg & 7];
}

static const char* areg_name(int reg) {
    static const char* const names[8] = {"cpu_state.a[0]", "cpu_state.a[1]", "cpu_state.a[2]", "cpu_state.a[3]",
                                         "cpu_state.a[4]", "cpu_state.a[5]", "cpu_state.a[6]", "cpu_state.a[7]"};
    return names[reg & 7];
}

// A register of the MOVEM numbering: 0-7 D0-D7, 8-15 A0-A7.
static const char* movem_register(int i) { return i < 8 ? dreg_name(i) : areg_name(i - 8); }

// The result of ADD, SUB, AND, OR or EOR of the size, with its flags.
static std::string apply(emitter& e, int op, int size, const std::string& src, const std::string& dst) {
    // The caller receives the name of the local, not a value. Since this function prints its line
    // at once, a call to it nested in the arguments of a write function still puts the computation
    // ahead of the store in the printed routine.
    std::string r = emit_temp(e, "r");
    const char* s = src.c_str();
    const char* d = dst.c_str();
    switch (op) {
    case OP_ADD: emit_line(e, "const uint32_t %s = m68k_add<%d>(cpu_state, %s, %s);", r.c_str(), size, s, d); break;
    case OP_SUB:
        // Operands are passed source first, destination second, and the subtraction is destination
        // minus source. The word size goes through the runtime's helper, which is not given
        // cpu_state and gets both operands cut to 16 bits; byte and long use the template.
        if (size == 2) emit_line(e, "const uint32_t %s = op_sub16_flags((uint16_t)%s, (uint16_t)%s);", r.c_str(), s, d);
        else emit_line(e, "const uint32_t %s = m68k_sub<%d>(cpu_state, %s, %s);", r.c_str(), size, s, d);
        break;
    case OP_AND: emit_line(e, "const uint32_t %s = m68k_logic<%d>(cpu_state, %s & %s);", r.c_str(), size, s, d); break;
    case OP_OR: emit_line(e, "const uint32_t %s = m68k_logic<%d>(cpu_state, %s | %s);", r.c_str(), size, s, d); break;
    default: emit_line(e, "const uint32_t %s = m68k_logic<%d>(cpu_state, %s ^ %s);", r.c_str(), size, s, d); break;
    }
    return r;
}

// Prints a test that leaves the routine when it holds. The printed return must follow the
// exception call, otherwise the routine would run on with its next instruction after the CPU state
// was redirected. Charges have to be flushed beforehand, which emit_touches_outside requests for
// every instruction that ends up here.
static void emit_exception_if(emitter& e, const char* test, int vector, uint32_t pushed) {
    emit_line(e, "if (%s) {", test);
    e.indent += 4;
    emit_line(e, "cpu_take_exception(%d, 0x%06Xu);", vector, pushed);
    emit_line(e, "return;");
    e.indent -= 4;
    emit_line(e, "}");
}

// --- moves ---

static void emit_move(emitter& e, const rec_instr& ins) {
    const m68k_instr& in = ins.in;
    int size = in.size;
    // The special registers are sorted out first because each has its own storage or flag rule.
    // What remains below is the ordinary MOVE, which reads, sets the flags and writes.
    if (in.src_mode == EA_SR) {  // MOVE SR,<ea>: stored like a MOVE.W, no flags
        std::string sr = emit_temp(e, "s");
        emit_line(e, "const uint32_t %s = cpu_compose_sr();", sr.c_str());
        emit_write_operand(e, ins.dst, 2, sr);
        return;
    }
    if (in.dst_mode == EA_CCR) {  // MOVE <ea>,CCR: the five condition codes from the low bits
        emit_split_ccr(e, emit_read_operand(e, ins.src, 2));
        return;
    }
    if (in.dst_mode == EA_USP) {  // MOVE An,USP: the user stack pointer is A7 itself in user state
        // In supervisor state A7 is the supervisor stack pointer and the user one is parked in
        // other_sp, so the printed code has to choose at run time; the state is not known when
        // translating.
        emit_line(e, "if (cpu_state.flag_s) cpu_state.other_sp = %s; else cpu_state.a[7] = %s;", areg_name(in.src_reg),
                  areg_name(in.src_reg));
        return;
    }
    if (in.src_mode == EA_USP) {
        emit_line(e, "%s = cpu_state.flag_s ? cpu_state.other_sp : cpu_state.a[7];", areg_name(in.dst_reg));
        return;
    }
    // The source is read completely before the destination address is computed, so a register
    // stepped by the source is seen stepped by the destination: MOVE.W (A0)+,-(A0) writes back to
    // the address it read.
    std::string v = emit_read_operand(e, ins.src, size);
    emit_line(e, "m68k_logic<%d>(cpu_state, %s);", size, v.c_str());
    // A long stored through -(An) goes out low word first, and the order of the two bus writes is
    // visible to hardware registers. All other destinations take the common write path.
    if (in.dst_mode == EA_PREDEC && size == 4) {
        emit_write_long_low_first(e, emit_operand_address(e, ins.dst, 4), v);
    } else {
        emit_write_operand(e, ins.dst, size, v);
    }
}

// The address of a MOVEM register's slot, offset bytes from the base.
static ea_ref movem_slot(const ea_ref& base, int offset) {
    // A constant base is folded while translating, so base 0xFF0010 with offset 4 prints as
    // 0xFF0014. The expression is filled in for both kinds, which lets callers use it without
    // checking which one they have.
    if (base.constant) return ea_ref{true, base.value + (uint32_t)offset, emit_hex(base.value + (uint32_t)offset)};
    return ea_ref{false, 0, emit_plus(base.expr, offset)};
}

// Unrolls the transfer: the mask is walked while translating and one access is printed per set
// bit, so the routine itself contains no loop and no mask test. k counts the registers transferred
// so far and fixes each slot's offset.
static void emit_movem(emitter& e, const rec_instr& ins) {
    int size = ins.in.size;
    if (ins.src.mode == EA_REGLIST) {  // registers to memory
        uint32_t mask = ins.src.value;
        int count = __builtin_popcount(mask);
        if (ins.dst.mode == EA_PREDEC) {
            // Reversed mask: bit 0 is A7 ... bit 15 is D0, stored downwards;
            // An itself is stored with its value before the instruction.
            ea_ref base{false, 0, emit_temp(e, "b")};
            emit_line(e, "const uint32_t %s = %s;", base.expr.c_str(), areg_name(ins.dst.reg));
            int k = 0;
            // With word size and mask 0x0003, bit 0 stores A7 at b - 2 and bit 1 stores A6 at b -
            // 4, after which An becomes b - 4. The highest register therefore ends at the highest
            // address, which is the layout the ascending load expects.
            for (int i = 0; i < 16; i++) {
                if (!(mask & (1u << i))) continue;
                k++;
                ea_ref at = movem_slot(base, -k * size);
                if (size == 4) emit_write_long_low_first(e, at, movem_register(15 - i));
                else emit_write_memory(e, at, 2, movem_register(15 - i));
            }
            // Printed after the stores because an An that is in its own list must be stored
            // unchanged. An empty mask gives an offset of 0 and leaves An as it was.
            emit_line(e, "%s = %s;", areg_name(ins.dst.reg), movem_slot(base, -count * size).expr.c_str());
        } else {
            // The mask has its normal order here, bit 0 for D0 up to bit 15 for A7, and the slots
            // ascend from the base address without changing An.
            ea_ref base = emit_operand_address(e, ins.dst, size);
            int k = 0;
            for (int i = 0; i < 16; i++) {
                if (!(mask & (1u << i))) continue;
                emit_write_memory(e, movem_slot(base, k * size), size, movem_register(i));
                k++;
            }
        }
        return;
    }
    // memory to registers, in the order D0-D7, A0-A7 from ascending addresses
    uint32_t mask = ins.dst.value;
    int count = __builtin_popcount(mask);
    ea_ref base;
    // The base is copied by hand because emit_operand_address would already step An, and by the
    // size of one operand instead of the whole block. The copy also keeps the later slot addresses
    // right when An is itself among the loaded registers.
    if (ins.src.mode == EA_POSTINC) {
        std::string b = emit_temp(e, "b");
        emit_line(e, "const uint32_t %s = %s;", b.c_str(), areg_name(ins.src.reg));
        base = ea_ref{false, 0, b};
    } else {
        base = emit_operand_address(e, ins.src, size);
    }
    int k = 0;
    for (int i = 0; i < 16; i++) {
        if (!(mask & (1u << i))) continue;
        std::string v = emit_read_memory(e, movem_slot(base, k * size), size);
        // A word load fills the whole register, data registers included: 0x8000 arrives as
        // 0xFFFF8000. This differs from a plain MOVE.W to Dn, which leaves the upper half alone.
        if (size == 4) emit_line(e, "%s = %s;", movem_register(i), v.c_str());
        else emit_line(e, "%s = m68k_sign_extend<2>(%s);", movem_register(i), v.c_str());
        k++;
    }
    if (ins.src.mode == EA_POSTINC)  // replaces a value loaded into An itself
        emit_line(e, "%s = %s;", areg_name(ins.src.reg), movem_slot(base, count * size).expr.c_str());
}

// MOVEP: every other byte, highest byte first.
static void emit_movep(emitter& e, const rec_instr& ins) {
    int size = ins.in.size;
    if (ins.src.mode == EA_DREG) {
        ea_ref base = emit_operand_address(e, ins.dst, size);
        std::string v = emit_temp(e, "s");
        emit_line(e, "const uint32_t %s = %s;", v.c_str(), dreg_name(ins.src.reg));
        for (int i = 0; i < size; i++) {
            char value[48];
            // For a long the shifts are 24, 16, 8 and 0, written to base + 0, 2, 4 and 6; for a
            // word they are 8 and 0, at base + 0 and 2. Each write is one byte wide, so the higher
            // bits left by the shift do not belong to it.
            snprintf(value, sizeof value, "%s >> %d", v.c_str(), (size - 1 - i) * 8);
            emit_write_memory(e, ea_ref{false, 0, emit_plus(base.expr, 2 * i)}, 1, value);
        }
        return;
    }
    ea_ref base = emit_operand_address(e, ins.src, size);
    std::string joined;
    for (int i = 0; i < size; i++) {
        std::string b = emit_read_memory(e, ea_ref{false, 0, emit_plus(base.expr, 2 * i)}, 1);
        // Builds one nested expression from the byte locals. A word gives "(b0) << 8 | b1", and
        // each further byte wraps what is there in parentheses and shifts it up by 8, so the first
        // byte read ends at the top.
        joined = joined.empty() ? b : "(" + joined + ") << 8 | " + b;
    }
    emit_write_data_register(e, ins.dst.reg, size, joined);
}

// --- addresses, stack frames, registers ---

static void emit_lea_pea(emitter& e, const rec_instr& ins) {
    // The address is settled before anything else is printed. For PEA this matters when the
    // operand uses A7, since the address must come from the stack pointer before the 4 is
    // subtracted.
    ea_ref a = emit_operand_address(e, ins.src, 4);
    if (ins.in.op == OP_LEA) {
        emit_line(e, "%s = %s;", areg_name(ins.dst.reg), a.expr.c_str());
        return;
    }
    emit_line(e, "cpu_state.a[7] -= 4;");
    emit_line(e, "mem_write32(cpu_state.a[7], %s);", a.expr.c_str());
}

// LINK A7 pushes A7's value from before the decrement, as the interpreter does.
static void emit_link(emitter& e, const rec_instr& ins) {
    const char* an = areg_name(ins.src.reg);
    std::string pushed = emit_temp(e, "s");
    emit_line(e, "const uint32_t %s = %s;", pushed.c_str(), an);
    emit_line(e, "cpu_state.a[7] -= 4;");
    emit_line(e, "mem_write32(cpu_state.a[7], %s);", pushed.c_str());
    emit_line(e, "%s = cpu_state.a[7];", an);
    // The displacement is sign-extended and added with 32-bit wraparound, so -8 prints as
    // 0xFFFFFFF8 and lowers A7. From A7 = 0x1000, LINK A6,#-8 stores the old A6 at 0xFFC, sets A6
    // to 0xFFC and leaves A7 at 0xFF4.
    emit_line(e, "cpu_state.a[7] += %s;", emit_hex((uint32_t)(int32_t)(int16_t)ins.dst.value).c_str());
}

static void emit_unlk(emitter& e, const rec_instr& ins) {
    const char* an = areg_name(ins.dst.reg);
    std::string old = emit_temp(e, "s");
    emit_line(e, "const uint32_t %s = %s;", old.c_str(), an);
    // A7 is set before the register is loaded, so for UNLK A7 the value read from memory is the
    // one that stays. With A6 = 0xFFC, A7 becomes 0x1000 and A6 receives the long stored at 0xFFC.
    emit_line(e, "cpu_state.a[7] = %s + 4;", old.c_str());
    emit_line(e, "%s = mem_read32(%s);", an, old.c_str());
}

static void emit_exg(emitter& e, const rec_instr& ins) {
    const char* x = ins.src.mode == EA_AREG ? areg_name(ins.src.reg) : dreg_name(ins.src.reg);
    const char* y = ins.dst.mode == EA_AREG ? areg_name(ins.dst.reg) : dreg_name(ins.dst.reg);
    // The local has a fixed name instead of one from emit_temp, so the printed code of two EXG
    // instructions must not share one C++ scope. The same goes for the fixed names in CHK and
    // NBCD.
    emit_line(e, "const uint32_t t = %s;", x);
    emit_line(e, "%s = %s;", x, y);
    emit_line(e, "%s = t;", y);
}

// --- arithmetic and logic ---

static void emit_two_operand(emitter& e, const rec_instr& ins) {
    int op = ins.in.op, size = ins.in.size;
    if (ins.dst.mode == EA_DREG) {  // <ea>,Dn (EOR Dx,Dy lands here too)
        std::string s = emit_read_operand(e, ins.src, size);
        std::string d = emit_temp(e, "d");
        // The register is copied after the source has been read, and the whole 32 bits are taken;
        // the size given to the operation and to emit_write_data_register limits what is used and
        // replaced. CMP sets flags only and writes nothing.
        emit_line(e, "const uint32_t %s = %s;", d.c_str(), dreg_name(ins.dst.reg));
        if (op == OP_CMP) emit_line(e, "m68k_cmp<%d>(cpu_state, %s, %s);", size, s.c_str(), d.c_str());
        else emit_write_data_register(e, ins.dst.reg, size, apply(e, op, size, s, d));
        return;
    }
    std::string s = emit_read_operand(e, ins.src, size);
    rmw_site site;
    // The site remembers the address from the read, so the write-back uses the same one and a step
    // of (An)+ or -(An) happens once.
    std::string d = emit_read_modify(e, ins.dst, size, &site);
    emit_write_back(e, site, size, apply(e, op, size, s, d));
}

static void emit_immediate(emitter& e, const rec_instr& ins) {
    // m68k_base_operation turns the immediate or quick opcode into its plain counterpart, ADDI
    // into OP_ADD for example, so that apply and the comparisons below need to know only one set
    // of opcodes.
    int op = m68k_base_operation(ins.in.op), size = ins.in.size;
    if (ins.dst.mode == EA_CCR) {  // ANDI, ORI, EORI to CCR: the five condition codes only
        const char* how = op == OP_AND ? "&" : op == OP_OR ? "|" : "^";
        char ccr[64];
        // ANDI #$04 to CCR prints "(m68k_compose_ccr(cpu_state) & 0x04u)": the five flags are
        // packed into a byte, combined, and then split again into their separate fields.
        snprintf(ccr, sizeof ccr, "(m68k_compose_ccr(cpu_state) %s 0x%02Xu)", how, ins.src.value & 0xFF);
        emit_split_ccr(e, ccr);
        return;
    }
    std::string s = emit_read_operand(e, ins.src, size);
    if (op == OP_CMP) {
        // CMPI reads its destination as a plain operand, since nothing is written back and no site
        // has to be kept.
        std::string d = emit_read_operand(e, ins.dst, size);
        emit_line(e, "m68k_cmp<%d>(cpu_state, %s, %s);", size, s.c_str(), d.c_str());
        return;
    }
    rmw_site site;
    std::string d = emit_read_modify(e, ins.dst, size, &site);
    emit_write_back(e, site, size, apply(e, op, size, s, d));
}

static void emit_quick(emitter& e, const rec_instr& ins) {
    int op = m68k_base_operation(ins.in.op), size = ins.in.size;
    if (ins.dst.mode == EA_AREG) {  // all 32 bits, no flags, whatever the size
        emit_line(e, "%s %s= %du;", areg_name(ins.dst.reg), op == OP_ADD ? "+" : "-", (int)ins.src.value);
        return;
    }
    std::string s = emit_temp(e, "s");
    emit_line(e, "const uint32_t %s = %du;", s.c_str(), (int)ins.src.value);
    rmw_site site;
    std::string d = emit_read_modify(e, ins.dst, size, &site);
    emit_write_back(e, site, size, apply(e, op, size, s, d));
}

static void emit_address_arithmetic(emitter& e, const rec_instr& ins) {
    int size = ins.in.size;
    std::string v = emit_read_operand(e, ins.src, size);
    std::string s = emit_temp(e, "s");
    // A word operand is widened before use, so 0x8000 counts as 0xFFFF8000, and the operation then
    // works on the full address register. Of the four opcodes handled here, only CMPA prints a
    // flag update.
    emit_line(e, "const uint32_t %s = m68k_sign_extend<%d>(%s);", s.c_str(), size, v.c_str());
    const char* an = areg_name(ins.dst.reg);
    switch (ins.in.op) {
    case OP_ADDA: emit_line(e, "%s += %s;", an, s.c_str()); break;
    case OP_SUBA: emit_line(e, "%s -= %s;", an, s.c_str()); break;
    // Compares 32 bits even for CMPA.W, because the operand was already widened above. The
    // register is named directly, so it is read after any step the source operand made to it.
    case OP_CMPA: emit_line(e, "m68k_cmp<4>(cpu_state, %s, %s);", s.c_str(), an); break;
    default: emit_line(e, "%s = %s;", an, s.c_str()); break;  // MOVEA
    }
}

// ADDX, SUBX: registers, or -(Ay),-(Ax) read source then destination.
static void emit_extended(emitter& e, const rec_instr& ins) {
    int size = ins.in.size;
    const char* how = ins.in.op == OP_ADDX ? "m68k_addx" : "m68k_subx";
    if (ins.src.mode == EA_DREG) {
        std::string r = emit_temp(e, "r");
        emit_line(e, "const uint32_t %s = %s<%d>(cpu_state, %s, %s);", r.c_str(), how, size, dreg_name(ins.src.reg),
                  dreg_name(ins.dst.reg));
        emit_write_data_register(e, ins.dst.reg, size, r);
        return;
    }
    // The source address is stepped and read before the destination address is computed, so ADDX
    // -(A0),-(A0) takes two neighbouring operands. The destination address is kept in a, because
    // computing it again for the write would decrement the register a second time.
    std::string s = emit_read_memory(e, emit_operand_address(e, ins.src, size), size);
    ea_ref a = emit_operand_address(e, ins.dst, size);
    std::string d = emit_read_memory(e, a, size);
    std::string r = emit_temp(e, "r");
    emit_line(e, "const uint32_t %s = %s<%d>(cpu_state, %s, %s);", r.c_str(), how, size, s.c_str(), d.c_str());
    emit_write_memory(e, a, size, r);
}

static void emit_unary(emitter& e, const rec_instr& ins) {
    int size = ins.in.size;
    int op = ins.in.op;
    if (op == OP_TST) {
        std::string v = emit_read_operand(e, ins.dst, size);
        emit_line(e, "m68k_logic<%d>(cpu_state, %s);", size, v.c_str());
        return;
    }
    if (op == OP_CLR) {  // written without being read
        emit_write_operand(e, ins.dst, size, "0u");
        // Only N, Z, V and C are set; X is left alone, as the 68000's CLR does.
        emit_line(e, "cpu_state.flag_n = 0;");
        emit_line(e, "cpu_state.flag_z = 1;");
        emit_line(e, "cpu_state.flag_v = 0;");
        emit_line(e, "cpu_state.flag_c = 0;");
        return;
    }
    rmw_site site;
    std::string d = emit_read_modify(e, ins.dst, size, &site);
    std::string r = emit_temp(e, "r");
    switch (op) {
    case OP_NEG: emit_line(e, "const uint32_t %s = m68k_neg<%d>(cpu_state, %s);", r.c_str(), size, d.c_str()); break;
    case OP_NEGX: emit_line(e, "const uint32_t %s = m68k_negx<%d>(cpu_state, %s);", r.c_str(), size, d.c_str()); break;
    // This is NOT. The complement is made on 32 bits, so a byte 0x12 becomes 0xFFFFFFED, and the
    // size passed on says which bits are the result.
    default: emit_line(e, "const uint32_t %s = m68k_logic<%d>(cpu_state, ~%s);", r.c_str(), size, d.c_str()); break;
    }
    emit_write_back(e, site, size, r);
}

static void emit_ext_swap(emitter& e, const rec_instr& ins) {
    const char* dn = dreg_name(ins.dst.reg);
    std::string v = emit_temp(e, "v");
    if (ins.in.op == OP_SWAP) {
        // 0x12345678 becomes 0x56781234, with the flags taken from all 32 bits of the new value.
        emit_line(e, "const uint32_t %s = %s >> 16 | %s << 16;", v.c_str(), dn, dn);
        emit_line(e, "%s = %s;", dn, v.c_str());
        emit_line(e, "m68k_logic<4>(cpu_state, %s);", v.c_str());
    } else if (ins.in.size == 2) {
        emit_line(e, "const uint32_t %s = (uint32_t)(int32_t)(int8_t)%s;", v.c_str(), dn);
        // EXT.W replaces only the low word: 0x12340080 becomes 0x1234FF80. EXT.L, below, replaces
        // the whole register.
        emit_write_data_register(e, ins.dst.reg, 2, v);
        emit_line(e, "m68k_logic<2>(cpu_state, %s);", v.c_str());
    } else {
        emit_line(e, "const uint32_t %s = (uint32_t)(int32_t)(int16_t)%s;", v.c_str(), dn);
        emit_line(e, "%s = %s;", dn, v.c_str());
        emit_line(e, "m68k_logic<4>(cpu_state, %s);", v.c_str());
    }
}

// MULU and MULS charge their base time whatever the operand; DIVU and DIVS
// read the divisor, then trap on zero with nothing changed.
static void emit_multiply_divide(emitter& e, const rec_instr& ins) {
    std::string s = emit_read_operand(e, ins.src, 2);
    const char* dn = dreg_name(ins.dst.reg);
    uint32_t next = ins.address + ins.length;
    switch (ins.in.op) {
    case OP_MULU: emit_line(e, "%s = m68k_mulu(cpu_state, (uint16_t)%s, (uint16_t)%s);", dn, s.c_str(), dn); break;
    case OP_MULS: emit_line(e, "%s = m68k_muls(cpu_state, (uint16_t)%s, (uint16_t)%s);", dn, s.c_str(), dn); break;
    default: {
        std::string zero = s + " == 0";
        emit_exception_if(e, zero.c_str(), VECTOR_ZERO_DIVIDE, next);
        // The dividend is passed as the full 32-bit register and the divisor as a word, and the
        // helper's result replaces the whole register. The zero test printed above returns first,
        // so the helper is never reached with a zero divisor.
        emit_line(e, "%s = %s(cpu_state, %s, (uint16_t)%s);", dn, ins.in.op == OP_DIVU ? "m68k_divu" : "m68k_divs", dn,
                  s.c_str());
        break;
    }
    }
}

// CHK: Z from the register and V = C = 0 always; N only when it traps.
static void emit_chk(emitter& e, const rec_instr& ins) {
    std::string s = emit_read_operand(e, ins.src, 2);
    emit_line(e, "const int32_t bound = (int16_t)%s;", s.c_str());
    emit_line(e, "const int32_t value = (int16_t)%s;", dreg_name(ins.dst.reg));
    emit_line(e, "cpu_state.flag_z = value == 0;");
    emit_line(e, "cpu_state.flag_v = 0;");
    emit_line(e, "cpu_state.flag_c = 0;");
    // Both sides are signed words. With bound 0x10, a value of 0x11 traps with N clear and 0xFFFF,
    // which is -1, traps with N set. A negative bound traps for every value. The block is written
    // out here because N must be set inside it, before the exception is taken.
    emit_line(e, "if (value < 0 || value > bound) {");
    e.indent += 4;
    emit_line(e, "cpu_state.flag_n = value < 0;");
    emit_line(e, "cpu_take_exception(%d, 0x%06Xu);", VECTOR_CHK, ins.address + ins.length);
    emit_line(e, "return;");
    e.indent -= 4;
    emit_line(e, "}");
}

// --- Scc and TAS ---

static void emit_scc(emitter& e, const rec_instr& ins) {
    std::string v = emit_temp(e, "s");
    // The condition is evaluated into a local before the destination is touched, and no flag is
    // changed.
    emit_line(e, "const uint32_t %s = %s ? 0xFFu : 0x00u;", v.c_str(), emit_condition(ins.in.cond).c_str());
    emit_write_operand(e, ins.dst, 1, v);
}

static void emit_tas(emitter& e, const rec_instr& ins) {
    rmw_site site;
    std::string v = emit_read_modify(e, ins.dst, 1, &site);
    // The flags describe the byte as it was read, so they must come from v and not from the value
    // with bit 7 set.
    emit_line(e, "m68k_logic<1>(cpu_state, %s);", v.c_str());
    emit_write_back(e, site, 1, v + " | 0x80u");
}

// --- shifts and rotates ---

static const char* shift_template(int op) {
    switch (op) {
    case OP_ASL: return "m68k_asl";
    case OP_ASR: return "m68k_asr";
    case OP_LSL: return "m68k_lsl";
    case OP_LSR: return "m68k_lsr";
    case OP_ROL: return "m68k_rol";
    case OP_ROR: return "m68k_ror";
    case OP_ROXL: return "m68k_roxl";
    default: return "m68k_roxr";
    }
}

// The shifted value with its flags: the runtime's helper where there is one
// for the operation and size, else the shared model's template.
static std::string shifted(emitter& e, int op, int size, const std::string& value, const std::string& count) {
    std::string r = emit_temp(e, "r");
    const char* v = value.c_str();
    const char* n = count.c_str();
    const char* helper = nullptr;  // the runtime's helper for the operation and size, if any
    const char* cast = "";
    // The helpers cover only these pairs of operation and size. LSR.W prints
    // "op_lsr16_reg((uint16_t)v, n)", whereas LSR.L falls through to "m68k_lsr<4>(cpu_state, v,
    // n)". The cast trims the full register to the width that is shifted.
    if (size == 2 && op == OP_LSR) helper = "op_lsr16_reg", cast = "(uint16_t)";
    else if (size == 2 && op == OP_LSL) helper = "op_lsl16_reg", cast = "(uint16_t)";
    else if (size == 2 && op == OP_ASL) helper = "op_asl16_reg", cast = "(uint16_t)";
    else if (size == 4 && op == OP_ASL) helper = "op_asl32_reg";
    else if (size == 1 && op == OP_ROXR) helper = "op_roxr8_reg", cast = "(uint8_t)";
    if (helper) emit_line(e, "const uint32_t %s = %s(%s%s, %s);", r.c_str(), helper, cast, v, n);
    else emit_line(e, "const uint32_t %s = %s<%d>(cpu_state, %s, %s);", r.c_str(), shift_template(op), size, v, n);
    return r;
}

static void emit_shift(emitter& e, const rec_instr& ins) {
    int op = ins.in.op, size = ins.in.size;
    if (ins.src.mode == EA_NONE) {  // a memory word by one bit
        rmw_site site;
        std::string v = emit_read_modify(e, ins.dst, 2, &site);
        emit_write_back(e, site, 2, shifted(e, op, 2, v, "1u"));
        return;
    }
    std::string count;
    if (ins.src.mode == EA_QUICK) {
        count = std::to_string(ins.src.value) + "u";
    } else {
        // The count register's low six bits, from before the shift; each step costs 2.
        count = emit_temp(e, "n");
        // A register holding 0x45 gives a count of 5 and adds 10 cycles, while 64 gives a count of
        // 0 and adds none. Copying it to a local keeps the count intact when the same register is
        // also shifted.
        emit_line(e, "const uint32_t %s = %s & 63;", count.c_str(), dreg_name(ins.src.reg));
        emit_line(e, "cpu_state.cycles += 2 * %s;", count.c_str());
    }
    std::string v = emit_temp(e, "v");
    emit_line(e, "const uint32_t %s = %s;", v.c_str(), dreg_name(ins.dst.reg));
    emit_write_data_register(e, ins.dst.reg, size, shifted(e, op, size, v, count));
}

// --- bit instructions ---

static void emit_bit(emitter& e, const rec_instr& ins) {
    int op = ins.in.op;
    std::string bit = emit_temp(e, "n");
    if (ins.src.mode == EA_IMM) emit_line(e, "const uint32_t %s = %uu;", bit.c_str(), ins.src.value & 0xFF);
    else emit_line(e, "const uint32_t %s = %s;", bit.c_str(), dreg_name(ins.src.reg));
    // BTST also falls to the last name here, but both of its paths below print m68k_btst and do
    // not use it.
    const char* how = op == OP_BCHG ? "m68k_bchg" : op == OP_BCLR ? "m68k_bclr" : "m68k_bset";
    if (ins.dst.mode == EA_DREG) {  // the bit number counts modulo 32 on a register
        const char* dn = dreg_name(ins.dst.reg);
        // Bit number 33 therefore selects bit 1 of a register, and 9 selects bit 1 of a memory
        // byte. The mask is printed as code, since the number may come from a register.
        if (op == OP_BTST) emit_line(e, "m68k_btst(cpu_state, %s, %s & 31);", dn, bit.c_str());
        else emit_line(e, "%s = %s(cpu_state, %s, %s & 31);", dn, how, dn, bit.c_str());
        return;
    }
    // ... and modulo 8 on a memory byte (or BTST's immediate operand)
    if (op == OP_BTST) {
        // BTST changes nothing, so a plain read is enough and no write-back follows.
        std::string v = emit_read_operand(e, ins.dst, 1);
        emit_line(e, "m68k_btst(cpu_state, %s, %s & 7);", v.c_str(), bit.c_str());
        return;
    }
    rmw_site site;
    std::string v = emit_read_modify(e, ins.dst, 1, &site);
    std::string r = emit_temp(e, "r");
    emit_line(e, "const uint32_t %s = %s(cpu_state, %s, %s & 7);", r.c_str(), how, v.c_str(), bit.c_str());
    emit_write_back(e, site, 1, r);
}

// --- decimal ---

static void emit_bcd(emitter& e, const rec_instr& ins) {
    const char* how = ins.in.op == OP_ABCD ? "op_abcd8" : "op_sbcd8";
    if (ins.src.mode == EA_DREG) {
        std::string r = emit_temp(e, "r");
        emit_line(e, "const uint32_t %s = %s((uint8_t)%s, (uint8_t)%s);", r.c_str(), how, dreg_name(ins.src.reg),
                  dreg_name(ins.dst.reg));
        emit_write_data_register(e, ins.dst.reg, 1, r);
        return;
    }
    // The memory form follows the same pattern as emit_extended: source stepped and read, then
    // destination, whose address is kept for the write.
    std::string s = emit_read_memory(e, emit_operand_address(e, ins.src, 1), 1);
    ea_ref a = emit_operand_address(e, ins.dst, 1);
    std::string d = emit_read_memory(e, a, 1);
    std::string r = emit_temp(e, "r");
    emit_line(e, "const uint32_t %s = %s((uint8_t)%s, (uint8_t)%s);", r.c_str(), how, s.c_str(), d.c_str());
    emit_write_memory(e, a, 1, r);
}

// NBCD writes nothing when the result is the unchanged $9A case.
static void emit_nbcd(emitter& e, const rec_instr& ins) {
    rmw_site site;
    std::string v = emit_read_modify(e, ins.dst, 1, &site);
    emit_line(e, "uint8_t result = 0;");
    emit_line(e, "if (m68k_nbcd(cpu_state, (uint8_t)%s, &result)) {", v.c_str());
    e.indent += 4;
    // Only the store is conditional. The address step and the read were printed before the test,
    // so they happen in either case.
    emit_write_back(e, site, 1, "result");
    e.indent -= 4;
    emit_line(e, "}");
}

// --- public ---

void emit_split_ccr(emitter& e, const std::string& ccr) {
    emit_line(e, "m68k_split_ccr(cpu_state, %s);", ccr.c_str());
}

// Selects the emitter by opcode. Branches, calls, jumps, returns, TRAP and STOP reach the default
// and give 0 with nothing printed, which leaves them to the caller.
int emit_data_instruction(emitter& e, const rec_instr& ins) {
    switch (ins.in.op) {
    case OP_MOVE: emit_move(e, ins); return 1;
    case OP_MOVEA: emit_address_arithmetic(e, ins); return 1;
    case OP_MOVEQ:
        // The decoder has already sign-extended the 8-bit data, so MOVEQ #-1 prints 0xFFFFFFFF and
        // the whole register is replaced.
        emit_line(e, "%s = %s;", dreg_name(ins.dst.reg), emit_hex(ins.src.value).c_str());
        emit_line(e, "m68k_logic<4>(cpu_state, %s);", dreg_name(ins.dst.reg));
        return 1;
    case OP_MOVEM: emit_movem(e, ins); return 1;
    case OP_MOVEP: emit_movep(e, ins); return 1;
    case OP_LEA: case OP_PEA: emit_lea_pea(e, ins); return 1;
    case OP_EXG: emit_exg(e, ins); return 1;
    case OP_SWAP: case OP_EXT: emit_ext_swap(e, ins); return 1;
    case OP_LINK: emit_link(e, ins); return 1;
    case OP_UNLK: emit_unlk(e, ins); return 1;
    case OP_CLR: case OP_NEG: case OP_NEGX: case OP_NOT: case OP_TST: emit_unary(e, ins); return 1;
    case OP_SCC: emit_scc(e, ins); return 1;
    case OP_TAS: emit_tas(e, ins); return 1;
    case OP_ADD: case OP_SUB: case OP_CMP: case OP_AND: case OP_OR: case OP_EOR: emit_two_operand(e, ins); return 1;
    case OP_ADDI: case OP_SUBI: case OP_CMPI: case OP_ANDI: case OP_ORI: case OP_EORI: emit_immediate(e, ins); return 1;
    case OP_ADDQ: case OP_SUBQ: emit_quick(e, ins); return 1;
    case OP_ADDA: case OP_SUBA: case OP_CMPA: emit_address_arithmetic(e, ins); return 1;
    case OP_ADDX: case OP_SUBX: emit_extended(e, ins); return 1;
    case OP_CMPM: {
        // Both operands are (An)+ and are read in this order, so CMPM (A0)+,(A0)+ compares one
        // element with the next one and steps A0 twice.
        std::string s = emit_read_operand(e, ins.src, ins.in.size);
        std::string d = emit_read_operand(e, ins.dst, ins.in.size);
        emit_line(e, "m68k_cmp<%d>(cpu_state, %s, %s);", ins.in.size, s.c_str(), d.c_str());
        return 1;
    }
    case OP_MULU: case OP_MULS: case OP_DIVU: case OP_DIVS: emit_multiply_divide(e, ins); return 1;
    case OP_CHK: emit_chk(e, ins); return 1;
    case OP_TRAPV: emit_exception_if(e, "cpu_state.flag_v", VECTOR_TRAPV, ins.address + ins.length); return 1;
    case OP_ASL: case OP_ASR: case OP_LSL: case OP_LSR: case OP_ROL: case OP_ROR: case OP_ROXL: case OP_ROXR:
        emit_shift(e, ins);
        return 1;
    case OP_BTST: case OP_BCHG: case OP_BCLR: case OP_BSET: emit_bit(e, ins); return 1;
    case OP_ABCD: case OP_SBCD: emit_bcd(e, ins); return 1;
    case OP_NBCD: emit_nbcd(e, ins); return 1;
    case OP_NOP: case OP_RESET: return 1;  // nothing but their time
    default: return 0;
    }
}
