// The printer's basics: lines, temporaries, charges, and operand access in
// the routines' form. Word and long accesses call the runtime's accessors;
// byte accesses are written out (page slot loaded at the access, the bus entry
// point when it is null); constant addresses fold their page and offset.
#include <cstdarg>
#include <cstdio>

#include "rec_emit.h"

// Bounds the formatted text of one printed line, without indent and newline: vsnprintf keeps at
// most 511 characters and drops the rest without a sign, so long value expressions count against
// this size.
constexpr int LINE_BYTES = 512;

// --- lines and names ---

void emit_line(emitter& e, const char* format, ...) {
    char buffer[LINE_BYTES];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    e.text.append((size_t)e.indent, ' ');
    e.text += buffer;
    e.text += '\n';
}

// The counter is shared by all prefixes, so a0, v1, p2 may follow each other. emit_routine sets it
// back to 0 for each instruction, which works because each instruction is printed inside its own
// braces.
std::string emit_temp(emitter& e, const char* prefix) {
    return prefix + std::to_string(e.temp++);
}

// The u suffix keeps the printed arithmetic unsigned, so address sums wrap modulo 2^32.
std::string emit_hex(uint32_t value) {
    char buffer[16];
    snprintf(buffer, sizeof buffer, "0x%Xu", value);
    return buffer;
}

std::string emit_plus(const std::string& base, int32_t value) {
    if (value == 0) return base;
    // Widening before the negation keeps the lowest value defined: -0x80000000 prints as "-
    // 0x80000000u", and -8 as "- 0x8u".
    if (value < 0) return base + " - " + emit_hex((uint32_t)-(int64_t)value);
    return base + " + " + emit_hex((uint32_t)value);
}

std::string emit_condition(int cond) {
    std::string name = m68k_cond_name(cond);
    // Plain letter arithmetic: the condition name has to consist of lower-case letters only.
    for (char& c : name) c = (char)(c - 'a' + 'A');
    return "m68k_test_cond(cpu_state, CC_" + name + ")";
}

// --- accounting ---

void emit_charge(emitter& e, int cycles) {
    // Nothing is printed yet. Two instructions charged 4 and 8 leave 12 cycles and 2 instructions
    // waiting, which a later flush prints as one addition each.
    e.pending_cycles += cycles;
    e.pending_instructions += 1;
}

void emit_flush_charges(emitter& e) {
    if (!e.pending_instructions && !e.pending_cycles) return;
    if (e.pending_cycles) emit_line(e, "cpu_state.cycles += %d;", e.pending_cycles);
    if (e.pending_instructions) emit_line(e, "cpu_state.instruction_count += %d;", e.pending_instructions);
    // The counts are cleared while printing, although the printed additions run only on the path
    // they stand in. A caller that prints two paths, such as emit_bcc, must save the counts before
    // the flush and restore them for the other path.
    e.pending_cycles = 0;
    e.pending_instructions = 0;
}

// --- addresses ---

static uint32_t size_mask(int size) { return size == 1 ? 0xFFu : size == 2 ? 0xFFFFu : 0xFFFFFFFFu; }

// (An)+ and -(An) move by the operand size, but by 2 for a byte on A7.
static int address_step(int size, int reg) { return size == 1 && reg == 7 ? 2 : size; }

// The index of d8(An,Xn) and d8(PC,Xn): a whole register, or its low word
// sign-extended. The 68000 ignores the scale and full-format bits.
static std::string index_value(uint32_t ext) {
    int reg = (ext >> 12) & 15;
    char name[32];
    snprintf(name, sizeof name, "cpu_state.%c[%d]", reg < 8 ? 'd' : 'a', reg & 7);
    // Bit 11 selects the whole register. For example 0x9800 gives cpu_state.a[1] as it is, while
    // 0x3000 gives the low word of cpu_state.d[3], where 0xFFFE counts as -2.
    if (ext & 0x0800) return name;
    return std::string("(uint32_t)(int32_t)(int16_t)") + name;
}

static ea_ref constant_address(uint32_t value) {
    return ea_ref{true, value, emit_hex(value)};
}

// Prints the address computation together with any register update, so it must be called just once
// per operand: a second call would step (An)+ or -(An) again. The result names a temporary that
// stays valid when the register changes later.
ea_ref emit_operand_address(emitter& e, const rec_operand& op, int size) {
    int reg = op.reg;
    std::string t;
    switch (op.mode) {
    case EA_IND:
        t = emit_temp(e, "a");
        emit_line(e, "const uint32_t %s = cpu_state.a[%d];", t.c_str(), reg);
        break;
    case EA_POSTINC:
        t = emit_temp(e, "a");
        // The temporary keeps the address from before the step; the register is already updated
        // when the access itself is printed.
        emit_line(e, "const uint32_t %s = cpu_state.a[%d];", t.c_str(), reg);
        emit_line(e, "cpu_state.a[%d] = %s + %d;", reg, t.c_str(), address_step(size, reg));
        break;
    case EA_PREDEC:
        t = emit_temp(e, "a");
        emit_line(e, "const uint32_t %s = cpu_state.a[%d] - %d;", t.c_str(), reg, address_step(size, reg));
        emit_line(e, "cpu_state.a[%d] = %s;", reg, t.c_str());
        break;
    case EA_DISP: {
        t = emit_temp(e, "a");
        char base[24];
        snprintf(base, sizeof base, "cpu_state.a[%d]", reg);
        // The displacement is taken as a signed 32-bit number, so it has to be sign-extended
        // already: 0xFFFFFFF8 prints as a subtraction of 0x8u.
        emit_line(e, "const uint32_t %s = %s;", t.c_str(), emit_plus(base, (int32_t)op.value).c_str());
        break;
    }
    case EA_INDEX: {
        t = emit_temp(e, "a");
        char base[24];
        snprintf(base, sizeof base, "cpu_state.a[%d]", reg);
        // Only the low byte of the extension word is the displacement. With 0x30FE on A0 the sum
        // is A0 - 2 plus the sign-extended low word of D3.
        emit_line(e, "const uint32_t %s = %s + %s;", t.c_str(),
                  emit_plus(base, (int8_t)(op.value & 0xFF)).c_str(), index_value(op.value).c_str());
        break;
    }
    case EA_PCINDEX:
        t = emit_temp(e, "a");
        // The displacement byte in op.value is not added here, so op.base must already include it.
        emit_line(e, "const uint32_t %s = %s + %s;", t.c_str(), emit_hex(op.base).c_str(),
                  index_value(op.value).c_str());
        break;
    case EA_ABSW: case EA_ABSL: case EA_PCDISP:
        // Prints no line and uses no temporary; the known value lets byte accesses work out page
        // and offset while printing.
        return constant_address(op.value);
    default:  // not a memory operand: the instruction cannot be printed
        // emit_routine tests this flag after each instruction and gives up with -1, so the
        // placeholder address never reaches the caller's text.
        e.unrenderable = true;
        t = "0u";
        break;
    }
    return ea_ref{false, 0, t};
}

// --- memory ---

std::string emit_read_memory(emitter& e, const ea_ref& address, int size) {
    // The value comes back zero-extended in a uint32_t temporary, whatever the size; sign
    // extension is left to the user of the value.
    std::string v = emit_temp(e, "v");
    const char* a = address.expr.c_str();
    if (size == 2) {
        emit_line(e, "const uint32_t %s = mem_read16(%s);", v.c_str(), a);
    } else if (size == 4) {
        emit_line(e, "const uint32_t %s = mem_read32(%s);", v.c_str(), a);
    } else if (address.constant) {
        // Byte accesses reduce the address to 24 bits themselves: 0xFFFF8001 becomes 0xFF8001,
        // which is page 0xFF, offset 0x8001. Word and long accesses hand the full address to the
        // accessor.
        uint32_t m = address.value & 0xFFFFFF;
        std::string p = emit_temp(e, "p");
        emit_line(e, "const uint8_t* %s = cpu_state.read_pages[0x%02X];", p.c_str(), m >> 16);
        emit_line(e, "const uint32_t %s = %s ? %s[0x%04X] : bus_read8_unpaged(0x%06Xu);", v.c_str(), p.c_str(),
                  p.c_str(), m & 0xFFFF, m);
    } else {
        std::string m = emit_temp(e, "m"), p = emit_temp(e, "p");
        // The masked address gets its own temporary because the lines below use it for the page,
        // the offset and the bus call.
        emit_line(e, "const uint32_t %s = (%s) & 0xFFFFFFu;", m.c_str(), a);
        emit_line(e, "const uint8_t* %s = cpu_state.read_pages[%s >> 16];", p.c_str(), m.c_str());
        emit_line(e, "const uint32_t %s = %s ? %s[%s & 0xFFFF] : bus_read8_unpaged(%s);", v.c_str(), p.c_str(),
                  p.c_str(), m.c_str(), m.c_str());
    }
    return v;
}

// The value may be an expression: it is put in parentheses before a narrowing cast. The long form
// passes it on without a cast, so it must already be a 32-bit value.
void emit_write_memory(emitter& e, const ea_ref& address, int size, const std::string& value) {
    const char* a = address.expr.c_str();
    const char* v = value.c_str();
    if (size == 2) {
        emit_line(e, "mem_write16(%s, (uint16_t)(%s));", a, v);
    } else if (size == 4) {
        emit_line(e, "mem_write32(%s, %s);", a, v);
    } else if (address.constant) {
        uint32_t m = address.value & 0xFFFFFF;
        std::string p = emit_temp(e, "p");
        emit_line(e, "uint8_t* %s = cpu_state.write_pages[0x%02X];", p.c_str(), m >> 16);
        // The value text appears in both arms, but only one of them runs, so it is evaluated once.
        emit_line(e, "if (%s) %s[0x%04X] = (uint8_t)(%s); else bus_write8_unpaged(0x%06Xu, (uint8_t)(%s));",
                  p.c_str(), p.c_str(), m & 0xFFFF, v, m, v);
    } else {
        std::string m = emit_temp(e, "m"), p = emit_temp(e, "p");
        emit_line(e, "const uint32_t %s = (%s) & 0xFFFFFFu;", m.c_str(), a);
        emit_line(e, "uint8_t* %s = cpu_state.write_pages[%s >> 16];", p.c_str(), m.c_str());
        emit_line(e, "if (%s) %s[%s & 0xFFFF] = (uint8_t)(%s); else bus_write8_unpaged(%s, (uint8_t)(%s));",
                  p.c_str(), p.c_str(), m.c_str(), v, m.c_str(), v);
    }
}

// Stores 0x12345678 at 0x1000 as 0x5678 to 0x1002, then 0x1234 to 0x1000. The value is printed
// twice, and without parentheses before the shift, so pass a temporary's name or another simple
// operand.
void emit_write_long_low_first(emitter& e, const ea_ref& address, const std::string& value) {
    // This is the higher address, which receives the low word of the value.
    std::string high_half = address.constant ? emit_hex(address.value + 2) : address.expr + " + 2";
    emit_line(e, "mem_write16(%s, (uint16_t)(%s));", high_half.c_str(), value.c_str());
    emit_line(e, "mem_write16(%s, (uint16_t)(%s >> 16));", address.expr.c_str(), value.c_str());
}

// --- operands ---

std::string emit_read_operand(emitter& e, const rec_operand& op, int size) {
    std::string s;
    switch (op.mode) {
    case EA_DREG: case EA_AREG:
        s = emit_temp(e, "s");
        if (size == 4) {
            // The copy into a constant temporary fixes the operand's value, so a later address
            // step or write to the same register does not change it.
            emit_line(e, "const uint32_t %s = cpu_state.%c[%d];", s.c_str(), op.mode == EA_DREG ? 'd' : 'a', op.reg);
        } else {
            emit_line(e, "const uint32_t %s = cpu_state.%c[%d] & 0x%Xu;", s.c_str(), op.mode == EA_DREG ? 'd' : 'a',
                      op.reg, size_mask(size));
        }
        return s;
    case EA_IMM: case EA_QUICK:
        s = emit_temp(e, "s");
        // Cut to the operand size while printing: 0xFFFFFFFF read as a byte becomes 0xFFu.
        emit_line(e, "const uint32_t %s = %s;", s.c_str(), emit_hex(op.value & size_mask(size)).c_str());
        return s;
    default:
        // The address is dropped after the read. An operand that is also written back has to go
        // through emit_read_modify instead.
        return emit_read_memory(e, emit_operand_address(e, op, size), size);
    }
}

void emit_write_data_register(emitter& e, int reg, int size, const std::string& value) {
    if (size == 4) {
        emit_line(e, "cpu_state.d[%d] = %s;", reg, value.c_str());
    } else {
        uint32_t mask = size_mask(size);
        // Bits above the operand size survive: writing the word 0xABCD over 0x12345678 leaves
        // 0x1234ABCD.
        emit_line(e, "cpu_state.d[%d] = (cpu_state.d[%d] & 0x%Xu) | ((%s) & 0x%Xu);", reg, reg, ~mask, value.c_str(),
                  mask);
    }
}

void emit_write_operand(emitter& e, const rec_operand& op, int size, const std::string& value) {
    switch (op.mode) {
    case EA_DREG: emit_write_data_register(e, op.reg, size, value); break;
    // An address register is replaced whole, whatever the size, so the caller must have extended a
    // word value to 32 bits.
    case EA_AREG: emit_line(e, "cpu_state.a[%d] = %s;", op.reg, value.c_str()); break;
    // The address lines are printed before the value text is used, so a value naming a register
    // that the operand steps would see the stepped register.
    default: emit_write_memory(e, emit_operand_address(e, op, size), size, value); break;
    }
}

std::string emit_read_modify(emitter& e, const rec_operand& op, int size, rmw_site* site) {
    // Only a pointer is kept, so the operand must outlive the site up to emit_write_back.
    site->op = &op;
    if (op.mode == EA_DREG) {
        // Left empty because emit_write_back tests the mode first and does not use the address for
        // a data register.
        site->address = ea_ref{false, 0, ""};
        return emit_read_operand(e, op, size);
    }
    // Worked out once and kept for the write, so (A0)+ steps A0 a single time and the result goes
    // back to the address that was read.
    site->address = emit_operand_address(e, op, size);
    return emit_read_memory(e, site->address, size);
}

// Must follow the emit_read_modify that filled the site, within the same instruction's braces,
// because the address names a temporary declared there; pass the same size.
void emit_write_back(emitter& e, const rmw_site& site, int size, const std::string& value) {
    if (site.op->mode == EA_DREG) emit_write_data_register(e, site.op->reg, size, value);
    else emit_write_memory(e, site.address, size, value);
}
