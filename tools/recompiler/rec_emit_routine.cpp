// The routine's frame: the entry check, the labels, the charges merged up to
// each access and exit, and the instructions that pass control on or leave:
// branches with their budget checks, calls, jumps, returns, SR writes,
// exceptions, and the STOP left to the interpreter.
#include <cstdio>

#include "rec_emit.h"

constexpr int ENTRY_CHAIN_MAX = 4;  // more entries than this are found by a binary tree of compares

// Charges of the branch instructions as performed (the base charge is the taken one).
constexpr int BRANCH_NOT_TAKEN_BYTE = 8;
constexpr int BRANCH_NOT_TAKEN_WORD = 12;
constexpr int DBCC_TAKEN = 10;
constexpr int DBCC_EXPIRED = 14;

// Exception vectors a routine raises.
constexpr int VECTOR_ILLEGAL = 4;
constexpr int VECTOR_LINE_A = 10;
constexpr int VECTOR_LINE_F = 11;
constexpr int VECTOR_TRAP_BASE = 32;

// --- control transfers ---

static void emit_exit(emitter& e, uint32_t pc) {
    emit_line(e, "cpu_state.pc = 0x%06Xu;", pc);
    emit_line(e, "return;");
}

// Goes on at a constant target, the charges already added: a native jump when
// the routine translates the target, with the budget check when it goes back
// (to a lower address or to itself); an exit otherwise.
static void emit_transfer(emitter& e, uint32_t from, uint32_t target) {
    if (!e.routine->contains(target)) {
        emit_exit(e, target);
        return;
    }
    if (target <= from) {
        emit_line(e, "if (cpu_state.cycles >= cpu_state.run_target) {");
        e.indent += 4;
        emit_exit(e, target);
        e.indent -= 4;
        emit_line(e, "}");
    }
    emit_line(e, "goto L_%06X;", target);
}

static void emit_exception(emitter& e, int vector, uint32_t pushed) {
    emit_line(e, "cpu_take_exception(%d, 0x%06Xu);", vector, pushed);
    emit_line(e, "return;");
}

// --- flow instructions ---

static void emit_bcc(emitter& e, const rec_instr& ins) {
    uint32_t target;
    recomp_constant_target(ins, &target);
    emit_line(e, "if (%s) {", emit_condition(ins.in.cond).c_str());
    e.indent += 4;
    int saved_cycles = e.pending_cycles, saved_instructions = e.pending_instructions;
    emit_charge(e, ins.in.cycles);
    emit_flush_charges(e);
    emit_transfer(e, ins.address, target);
    e.indent -= 4;
    emit_line(e, "}");
    // Not taken: the waiting charges go on with the next instruction.
    e.pending_cycles = saved_cycles;
    e.pending_instructions = saved_instructions;
    emit_charge(e, ins.src.mode == EA_REL8 ? BRANCH_NOT_TAKEN_BYTE : BRANCH_NOT_TAKEN_WORD);
}

// DBcc: nothing when the condition holds (12); otherwise the counter's low
// word counts down, and the branch is taken (10) unless it has run out (14).
static void emit_dbcc(emitter& e, const rec_instr& ins) {
    uint32_t target;
    recomp_constant_target(ins, &target);
    int reg = ins.src.reg;
    if (ins.in.cond == CC_T) {
        emit_charge(e, ins.in.cycles);
        return;
    }
    int base_cycles = e.pending_cycles, base_instructions = e.pending_instructions;
    bool conditional = ins.in.cond != CC_F;
    if (conditional) {
        emit_line(e, "if (!%s) {", emit_condition(ins.in.cond).c_str());
        e.indent += 4;
    }
    emit_line(e, "const uint32_t count = (cpu_state.d[%d] - 1) & 0xFFFFu;", reg);
    emit_line(e, "cpu_state.d[%d] = (cpu_state.d[%d] & 0xFFFF0000u) | count;", reg, reg);
    emit_line(e, "if (count != 0xFFFFu) {");
    e.indent += 4;
    emit_charge(e, DBCC_TAKEN);
    emit_flush_charges(e);
    emit_transfer(e, ins.address, target);
    e.indent -= 4;
    emit_line(e, "}");
    e.pending_cycles = base_cycles;
    e.pending_instructions = base_instructions;
    emit_charge(e, DBCC_EXPIRED);
    if (conditional) {
        emit_flush_charges(e);
        e.indent -= 4;
        emit_line(e, "} else {");
        e.indent += 4;
        e.pending_cycles = base_cycles;
        e.pending_instructions = base_instructions;
        emit_charge(e, ins.in.cycles);
        emit_flush_charges(e);
        e.indent -= 4;
        emit_line(e, "}");
    }
}

// BSR and JSR: the target first (JSR through A7 uses A7 before the push),
// then the return address pushed high word first, then the exit.
static void emit_call(emitter& e, const rec_instr& ins) {
    uint32_t next = ins.address + ins.length;
    std::string target;
    if (ins.in.op == OP_BSR) {
        target = emit_hex(ins.src.value);
    } else {
        target = emit_operand_address(e, ins.src, 4).expr;
    }
    emit_line(e, "cpu_state.a[7] -= 4;");
    emit_line(e, "mem_write32(cpu_state.a[7], 0x%06Xu);", next);
    emit_line(e, "cpu_state.pc = %s;", target.c_str());
    emit_line(e, "return;");
}

static void emit_return(emitter& e, const rec_instr& ins) {
    switch (ins.in.op) {
    case OP_RTS:
        emit_line(e, "const uint32_t target = mem_read32(cpu_state.a[7]);");
        emit_line(e, "cpu_state.a[7] += 4;");
        emit_line(e, "cpu_state.pc = target;");
        break;
    case OP_RTR:
        emit_line(e, "const uint32_t ccr = mem_read16(cpu_state.a[7]);");
        emit_line(e, "cpu_state.a[7] += 2;");
        emit_line(e, "const uint32_t target = mem_read32(cpu_state.a[7]);");
        emit_line(e, "cpu_state.a[7] += 4;");
        emit_split_ccr(e, "ccr");
        emit_line(e, "cpu_state.pc = target;");
        break;
    default:  // RTE: both words from the stack that is current before the SR write
        emit_line(e, "const uint32_t sr = mem_read16(cpu_state.a[7]);");
        emit_line(e, "cpu_state.a[7] += 2;");
        emit_line(e, "const uint32_t target = mem_read32(cpu_state.a[7]);");
        emit_line(e, "cpu_state.a[7] += 4;");
        emit_line(e, "cpu_state.pc = target;");
        emit_line(e, "cpu_write_sr((uint16_t)sr);");
        break;
    }
    emit_line(e, "return;");
}

// MOVE, ANDI, ORI, EORI to SR: the new SR written, then back to the
// dispatcher at the next instruction so that it can deliver an interrupt the
// new mask admits.
static void emit_sr_write(emitter& e, const rec_instr& ins) {
    uint32_t next = ins.address + ins.length;
    if (ins.in.op == OP_MOVE) {
        std::string v = emit_read_operand(e, ins.src, 2);
        emit_line(e, "cpu_write_sr((uint16_t)%s);", v.c_str());
    } else {
        const char* op = ins.in.op == OP_ANDI ? "&" : ins.in.op == OP_ORI ? "|" : "^";
        emit_line(e, "cpu_write_sr((uint16_t)(cpu_compose_sr() %s 0x%04Xu));", op, ins.src.value & 0xFFFF);
    }
    emit_exit(e, next);
}

// Words that raise their own exception, with their own address pushed, and TRAP.
static void emit_trap(emitter& e, const rec_instr& ins) {
    switch (ins.in.op) {
    case OP_TRAP: emit_exception(e, VECTOR_TRAP_BASE + ins.src.value, ins.address + ins.length); break;
    case OP_LINEA: emit_exception(e, VECTOR_LINE_A, ins.address); break;
    case OP_LINEF: emit_exception(e, VECTOR_LINE_F, ins.address); break;
    default: emit_exception(e, VECTOR_ILLEGAL, ins.address); break;
    }
}

// --- one instruction ---

// 0, or -1 when the instruction is one the printer has no form for.
static int emit_instruction(emitter& e, const rec_instr& ins) {
    int flow = recomp_flow(ins);
    if (flow == FLOW_BRANCH) {
        emit_bcc(e, ins);
        return 0;
    }
    if (flow == FLOW_DBCC) {
        emit_dbcc(e, ins);
        return 0;
    }
    emit_charge(e, emit_instruction_charge(ins));
    if (emit_touches_outside(ins)) emit_flush_charges(e);
    switch (flow) {
    case FLOW_BRA: {
        uint32_t target;
        recomp_constant_target(ins, &target);
        emit_transfer(e, ins.address, target);
        return 0;
    }
    case FLOW_CALL: emit_call(e, ins); return 0;
    case FLOW_JUMP: {
        ea_ref target = emit_operand_address(e, ins.src, 4);
        emit_line(e, "cpu_state.pc = %s;", target.expr.c_str());
        emit_line(e, "return;");
        return 0;
    }
    case FLOW_RETURN: emit_return(e, ins); return 0;
    case FLOW_SR_WRITE: emit_sr_write(e, ins); return 0;
    case FLOW_TRAP: emit_trap(e, ins); return 0;
    default: return emit_data_instruction(e, ins) ? 0 : -1;
    }
}

// 1 when control can go on from the instruction to the next one.
static int falls_through(const rec_instr& ins) {
    int flow = recomp_flow(ins);
    return flow == FLOW_NEXT || flow == FLOW_MAY_TRAP || flow == FLOW_BRANCH || flow == FLOW_DBCC;
}

// The target of a branch, when it has one that can be taken.
static int branch_target(const rec_instr& ins, uint32_t* target) {
    int flow = recomp_flow(ins);
    return (flow == FLOW_BRANCH || flow == FLOW_DBCC || flow == FLOW_BRA) && recomp_constant_target(ins, target);
}

// --- entry check ---

static void emit_entry_tree(emitter& e, const std::vector<uint32_t>& entries, size_t first, size_t count) {
    if (count <= (size_t)ENTRY_CHAIN_MAX) {
        for (size_t i = first; i < first + count; i++)
            emit_line(e, "if (entry == 0x%06Xu) goto L_%06X;", entries[i], entries[i]);
        return;
    }
    size_t half = count / 2;
    emit_line(e, "if (entry < 0x%06Xu) {", entries[first + half]);
    e.indent += 4;
    emit_entry_tree(e, entries, first, half);
    e.indent -= 4;
    emit_line(e, "} else {");
    e.indent += 4;
    emit_entry_tree(e, entries, first + half, count - half);
    e.indent -= 4;
    emit_line(e, "}");
}

// --- public ---

int emit_routine(const rec_routine& r, std::string* text) {
    emitter e{};
    e.routine = &r;
    e.indent = 4;
    const std::vector<rec_instr>& code = r.code;

    // Labels: the entries, the native jump targets, and the next instruction
    // of a fall-through that is not printed right after.
    std::set<uint32_t> labels(r.entries.begin(), r.entries.end());
    for (size_t i = 0; i < code.size(); i++) {
        const rec_instr& ins = code[i];
        uint32_t next = ins.address + ins.length, target;
        if (falls_through(ins) && r.contains(next) && (i + 1 == code.size() || code[i + 1].address != next))
            labels.insert(next);
        if (branch_target(ins, &target) && r.contains(target)) labels.insert(target);
    }
    // A single entry at the first instruction needs neither a jump nor a label.
    bool plain_start = r.entries.size() == 1 && r.entries[0] == code[0].address;
    if (plain_start) {
        bool targeted = false;
        for (size_t i = 0; i < code.size() && !targeted; i++) {
            uint32_t target;
            targeted = branch_target(code[i], &target) && target == code[0].address;
        }
        if (!targeted) labels.erase(code[0].address);
    }

    char header[96];
    snprintf(header, sizeof header, "void rec_%06x() {\n", r.entries[0]);
    e.text += header;
    emit_line(e, "const uint32_t entry = cpu_state.pc;");
    if (r.entries.size() == 1) {
        emit_line(e, "if (entry != 0x%06Xu) exec_fatal_bad_entry(entry);", r.entries[0]);
        if (!plain_start) emit_line(e, "goto L_%06X;", r.entries[0]);
    } else {
        emit_entry_tree(e, r.entries, 0, r.entries.size());
        emit_line(e, "exec_fatal_bad_entry(entry);");
    }

    for (size_t i = 0; i < code.size(); i++) {
        const rec_instr& ins = code[i];
        if (labels.count(ins.address)) {
            emit_flush_charges(e);
            char label[24];
            snprintf(label, sizeof label, "L_%06X:\n", ins.address);
            e.text += label;
        }
        emit_line(e, "// %06X: %s", ins.address, recomp_disassemble(ins.address).c_str());
        emit_line(e, "{");
        e.indent += 4;
        e.temp = 0;
        if (emit_instruction(e, ins) != 0 || e.unrenderable) {
            // Printing nothing, or a made-up operand, would let the routine
            // run on as if the instruction were another one.
            fprintf(stderr, "error: cannot translate the instruction at $%06X: %s\n", ins.address,
                    recomp_disassemble(ins.address).c_str());
            return -1;
        }
        if (falls_through(ins)) {
            uint32_t next = ins.address + ins.length;
            bool printed_next = i + 1 < code.size() && code[i + 1].address == next;
            if (!printed_next) {
                emit_flush_charges(e);
                if (r.contains(next)) emit_line(e, "goto L_%06X;", next);
                else emit_exit(e, next);
            }
        }
        e.indent -= 4;
        emit_line(e, "}");
    }
    e.text += "}\n";
    *text = std::move(e.text);
    return 0;
}
