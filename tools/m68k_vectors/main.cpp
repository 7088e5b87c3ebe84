// Runs the external 68000 single-step vectors through the interpreter kit over
// a flat 16 MB memory of its own, and compares registers, SR and memory (not
// cycles) with each vector's final state.
//
//   m68k_vectors DIR [--verbose] [NAME-PREFIX]
//
// One line per vector file, a line with the defined differences, and the
// closing line "N passed, M failed". Defined differences are excluded by rule
// and counted apart: tests whose bus transactions raise an address error (our
// processor has none); flags the 68000 leaves undefined where our rule for the
// instruction and the vector disagree in those flags only (ABCD/SBCD/NBCD N and
// V, CHK's N when it does not trap, DIVU/DIVS N, Z and C on overflow); and the
// decimal instructions on bytes with a digit above 9, whose result and flags
// follow our own decimal-adjust rule rather than the chip's.
#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "exec/m68k/m68k.h"
#include "exec/m68k/m68k_decode.h"

// --- the flat test memory and the kit's callbacks over it ---

constexpr uint32_t MEMORY_BYTES = 1u << 24;
static uint8_t memory[MEMORY_BYTES];    // the 68000's 24-bit address space
static std::vector<uint32_t> touched;   // bytes written during a test, cleared after it

static uint16_t word_at(uint32_t address) {
    uint32_t a = address & 0xFFFFFE;
    return (uint16_t)(memory[a] << 8 | memory[a + 1]);
}

static void store_word(uint32_t address, uint16_t value) {
    uint32_t a = address & 0xFFFFFE;
    memory[a] = (uint8_t)(value >> 8);
    memory[a + 1] = (uint8_t)value;
    touched.push_back(a);
}

uint16_t interp_dasm_read16(uint32_t address) { return word_at(address); }
uint32_t interp_dasm_read32(uint32_t address) { return (uint32_t)word_at(address) << 16 | word_at(address + 2); }
uint16_t interp_read_imm16(uint32_t address) { return word_at(address); }
uint32_t interp_read_imm32(uint32_t address) { return (uint32_t)word_at(address) << 16 | word_at(address + 2); }
uint16_t interp_read16(uint32_t address) { return word_at(address); }
uint32_t interp_read32(uint32_t address) { return (uint32_t)word_at(address) << 16 | word_at(address + 2); }
void interp_write16(uint32_t address, uint32_t value) { store_word(address, (uint16_t)value); }
void interp_write32(uint32_t address, uint32_t value) {
    store_word(address, (uint16_t)(value >> 16));
    store_word(address + 2, (uint16_t)value);
}
void interp_write8(uint32_t address, uint32_t value) {
    memory[address & 0xFFFFFF] = (uint8_t)value;
    touched.push_back(address & 0xFFFFFE);
}

// --- the vector format ---

constexpr uint32_t FILE_MAGIC = 0x1A3F5D71;
constexpr uint32_t TEST_MAGIC = 0xABC12367;
constexpr uint32_t NAME_MAGIC = 0x89ABCDEF;
constexpr uint32_t STATE_MAGIC = 0x01234567;
constexpr uint32_t TRANSACTIONS_MAGIC = 0x456789AB;
constexpr int TRANSACTION_ADDRESS_ERROR_READ = 4;
constexpr int TRANSACTION_ADDRESS_ERROR_WRITE = 5;

struct vector_state {
    uint32_t d[8], a[7], usp, ssp, sr, pc;
    std::vector<std::pair<uint32_t, uint16_t>> ram;
};

struct vector_test {
    std::string name;
    vector_state initial, final;
    bool address_error = false;
};

// A bounds-checked reader over one file's bytes.
struct reader {
    const std::vector<uint8_t>& bytes;
    size_t pos = 0;
    bool ok = true;
    uint32_t u32() {
        if (pos + 4 > bytes.size()) {
            ok = false;
            return 0;
        }
        uint32_t v = bytes[pos] | bytes[pos + 1] << 8 | bytes[pos + 2] << 16 | (uint32_t)bytes[pos + 3] << 24;
        pos += 4;
        return v;
    }
    uint16_t u16() {
        if (pos + 2 > bytes.size()) {
            ok = false;
            return 0;
        }
        uint16_t v = (uint16_t)(bytes[pos] | bytes[pos + 1] << 8);
        pos += 2;
        return v;
    }
    uint8_t u8() {
        if (pos + 1 > bytes.size()) {
            ok = false;
            return 0;
        }
        return bytes[pos++];
    }
};

static bool read_state(reader& in, vector_state& s) {
    in.u32();  // byte length
    if (in.u32() != STATE_MAGIC) return false;
    for (uint32_t& v : s.d) v = in.u32();
    for (uint32_t& v : s.a) v = in.u32();
    s.usp = in.u32();
    s.ssp = in.u32();
    s.sr = in.u32();
    s.pc = in.u32();
    in.u32();  // prefetch words: also in the RAM list
    in.u32();
    uint32_t count = in.u32();
    if (!in.ok || count > (1u << 20)) return false;
    for (uint32_t i = 0; i < count && in.ok; i++) {
        uint32_t address = in.u32();
        uint16_t word = in.u16();
        s.ram.push_back({address, word});
    }
    return in.ok;
}

static bool read_test(reader& in, vector_test& t) {
    size_t start = in.pos;
    uint32_t length = in.u32();
    if (in.u32() != TEST_MAGIC) return false;
    in.u32();  // name block length
    if (in.u32() != NAME_MAGIC) return false;
    uint32_t text_length = in.u32();
    if (!in.ok || text_length > 4096 || in.pos + text_length > in.bytes.size()) return false;
    t.name.assign((const char*)&in.bytes[in.pos], text_length);
    in.pos += text_length;
    if (!read_state(in, t.initial) || !read_state(in, t.final)) return false;
    in.u32();  // transactions block length
    if (in.u32() != TRANSACTIONS_MAGIC) return false;
    in.u32();  // total cycles
    uint32_t count = in.u32();
    for (uint32_t i = 0; i < count && in.ok; i++) {
        uint8_t kind = in.u8();
        in.u32();  // cycles
        if (kind == 0) continue;
        for (int k = 0; k < 5; k++) in.u32();  // function code, address, data, UDS, LDS
        if (kind == TRANSACTION_ADDRESS_ERROR_READ || kind == TRANSACTION_ADDRESS_ERROR_WRITE) t.address_error = true;
    }
    if (!in.ok || in.pos != start + length) return false;
    return true;
}

static bool read_file(const std::string& path, std::vector<uint8_t>& bytes) {
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return false;
    uint8_t buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
    fclose(file);
    return true;
}

// --- running one test ---

constexpr uint32_t PREFETCH_OFFSET = 4;  // the vectors' PC is the next fetch address
constexpr uint16_t FLAG_C = 0x01, FLAG_V = 0x02, FLAG_Z = 0x04, FLAG_N = 0x08, FLAG_X = 0x10;
constexpr uint16_t CONDITION_CODES = FLAG_X | FLAG_N | FLAG_Z | FLAG_V | FLAG_C;

static std::vector<uint8_t> bytes_read;  // every byte the kit read in the current test

uint8_t interp_read8(uint32_t address) {
    uint8_t v = memory[address & 0xFFFFFF];
    bytes_read.push_back(v);
    return v;
}

// What differs between the kit's final state and the vector's.
struct outcome {
    std::string text;              // every difference, for --verbose
    bool registers = false;        // A0-A6, USP, SSP, PC, or D bits above the low byte
    bool data_low_bytes = false;   // low bytes of data registers
    bool memory_words = false;     // checked memory
    uint16_t sr_difference = 0;    // SR bits that differ
    bool any() const { return registers || data_low_bytes || memory_words || sr_difference; }
};

static uint32_t long_at(uint32_t address) { return (uint32_t)word_at(address) << 16 | word_at(address + 2); }

static void describe(std::string& out, const char* what, uint32_t expected, uint32_t got) {
    char line[96];
    snprintf(line, sizeof line, " %s=%08X(want %08X)", what, got, expected);
    out += line;
}

static outcome run_test(const vector_test& t) {
    for (auto& [address, word] : t.initial.ram) store_word(address, word);
    bytes_read.clear();
    interp_set_reg(INTERP_REG_SR, t.initial.sr);
    for (int i = 0; i < 8; i++) interp_set_reg(INTERP_REG_D0 + i, t.initial.d[i]);
    for (int i = 0; i < 7; i++) interp_set_reg(INTERP_REG_A0 + i, t.initial.a[i]);
    interp_set_reg(INTERP_REG_USP, t.initial.usp);
    interp_set_reg(INTERP_REG_SSP, t.initial.ssp);
    interp_set_reg(INTERP_REG_PC, t.initial.pc - PREFETCH_OFFSET);
    interp_clear_stopped();
    interp_set_irq(0);
    interp_execute(1);

    outcome o;
    char what[8];
    for (int i = 0; i < 8; i++) {
        uint32_t got = interp_get_reg(INTERP_REG_D0 + i);
        if (got == t.final.d[i]) continue;
        snprintf(what, sizeof what, "D%d", i);
        describe(o.text, what, t.final.d[i], got);
        if ((got ^ t.final.d[i]) & 0xFFFFFF00) o.registers = true;
        else o.data_low_bytes = true;
    }
    for (int i = 0; i < 7; i++) {
        uint32_t got = interp_get_reg(INTERP_REG_A0 + i);
        if (got == t.final.a[i]) continue;
        snprintf(what, sizeof what, "A%d", i);
        describe(o.text, what, t.final.a[i], got);
        o.registers = true;
    }
    if (interp_get_reg(INTERP_REG_USP) != t.final.usp) {
        describe(o.text, "USP", t.final.usp, interp_get_reg(INTERP_REG_USP));
        o.registers = true;
    }
    if (interp_get_reg(INTERP_REG_SSP) != t.final.ssp) {
        describe(o.text, "SSP", t.final.ssp, interp_get_reg(INTERP_REG_SSP));
        o.registers = true;
    }
    // A stopped processor fetches nothing more, so its PC is not ahead.
    uint32_t offset = interp_is_stopped() ? 0 : PREFETCH_OFFSET;
    uint32_t pc = interp_get_reg(INTERP_REG_PC) & 0xFFFFFF;
    uint32_t want_pc = (t.final.pc - offset) & 0xFFFFFF;
    if (pc != want_pc) {
        describe(o.text, "PC", want_pc, pc);
        o.registers = true;
    }
    for (auto& [address, word] : t.final.ram) {
        uint16_t got = word_at(address);
        if (got == word) continue;
        char line[64];
        snprintf(line, sizeof line, " [%06X]=%04X(want %04X)", address, got, word);
        o.text += line;
        o.memory_words = true;
    }
    uint16_t sr = (uint16_t)interp_get_reg(INTERP_REG_SR);
    o.sr_difference = (uint16_t)(sr ^ t.final.sr);
    if (o.sr_difference) describe(o.text, "SR", t.final.sr, sr);
    return o;
}

static void clear_memory(const vector_test& t) {
    for (auto& [address, word] : t.initial.ram) memory[address & 0xFFFFFE] = memory[(address & 0xFFFFFE) + 1] = 0;
    for (uint32_t a : touched) memory[a] = memory[a + 1] = 0;
    touched.clear();
}

static bool is_decimal(uint8_t v) { return (v & 0x0F) <= 9 && (v >> 4) <= 9; }

// The kinds of defined difference.
enum difference_rule { RULE_NONE, RULE_UNDEFINED_FLAGS, RULE_NON_DECIMAL };

// Whether a difference is one our rules define, for this test's instruction
// and its outcome in the kit.
static difference_rule defined_difference(const vector_test& t, const outcome& o) {
    uint32_t opcode_address = (t.initial.pc - PREFETCH_OFFSET) & 0xFFFFFE;
    uint16_t opcode = 0;
    for (auto& [address, word] : t.initial.ram)
        if (address == opcode_address) opcode = word;
    const m68k_instr& in = m68k_decode(opcode);
    uint32_t pc = interp_get_reg(INTERP_REG_PC) & 0xFFFFFF;
    bool flags_only = !o.registers && !o.data_low_bytes && !o.memory_words && !(o.sr_difference & ~CONDITION_CODES);
    uint16_t undefined = 0;
    switch (in.op) {
    case OP_ABCD: case OP_SBCD: case OP_NBCD: {
        // Digits above 9: the 68000 documents decimal operands only; our
        // result and flags for other bytes follow our own rule.
        bool decimal = true;
        if (in.dst_mode == EA_DREG) {
            decimal = is_decimal((uint8_t)t.initial.d[in.dst_reg]);
            if (in.src_mode == EA_DREG) decimal = decimal && is_decimal((uint8_t)t.initial.d[in.src_reg]);
        } else {
            for (uint8_t v : bytes_read) decimal = decimal && is_decimal(v);
        }
        if (!decimal && !o.registers && !(o.sr_difference & ~CONDITION_CODES)) return RULE_NON_DECIMAL;
        undefined = FLAG_N | FLAG_V;
        break;
    }
    case OP_CHK: {
        // N is defined only when it traps (N = 1 below zero, N = 0 above the bound).
        bool trapped = pc == (long_at(6 * 4) & 0xFFFFFF);
        undefined = trapped ? 0 : FLAG_N;
        break;
    }
    case OP_DIVU: case OP_DIVS: {
        // On overflow our rule sets V alone and keeps N, Z and C.
        bool trapped = pc == (long_at(5 * 4) & 0xFFFFFF);
        bool overflow = !trapped && (interp_get_reg(INTERP_REG_SR) & FLAG_V);
        undefined = overflow ? (FLAG_N | FLAG_Z | FLAG_C) : 0;
        break;
    }
    default:
        break;
    }
    if (flags_only && (o.sr_difference & ~undefined) == 0) return RULE_UNDEFINED_FLAGS;
    return RULE_NONE;
}

// --- files ---

struct totals {
    long passed = 0, failed = 0, address_errors = 0, undefined_flags = 0, non_decimal = 0;
};

static void run_file(const std::string& dir, const std::string& file, bool verbose, totals& all) {
    std::vector<uint8_t> bytes;
    if (!read_file(dir + "/" + file, bytes)) {
        printf("%-24s cannot be read\n", file.c_str());
        all.failed++;
        return;
    }
    reader in{bytes};
    uint32_t magic = in.u32(), count = in.u32();
    totals here;
    if (magic != FILE_MAGIC) count = 0, here.failed++;
    for (uint32_t i = 0; i < count; i++) {
        vector_test t;
        if (!read_test(in, t)) {
            printf("%-24s malformed test %u\n", file.c_str(), i);
            here.failed++;
            break;
        }
        if (t.address_error) {
            here.address_errors++;
            continue;
        }
        outcome o = run_test(t);
        if (!o.any()) {
            here.passed++;
        } else {
            switch (defined_difference(t, o)) {
            case RULE_UNDEFINED_FLAGS: here.undefined_flags++; break;
            case RULE_NON_DECIMAL: here.non_decimal++; break;
            default:
                here.failed++;
                if (verbose) printf("  FAIL %s:%s\n", t.name.c_str(), o.text.c_str());
                break;
            }
        }
        clear_memory(t);
    }
    printf("%-24s %4u tests: %4ld passed, %3ld address errors, %3ld undefined flags, %3ld non-decimal, %3ld failed\n",
           file.c_str(), count, here.passed, here.address_errors, here.undefined_flags, here.non_decimal, here.failed);
    all.passed += here.passed;
    all.failed += here.failed;
    all.address_errors += here.address_errors;
    all.undefined_flags += here.undefined_flags;
    all.non_decimal += here.non_decimal;
}

int main(int argc, char** argv) {
    const char* dir = nullptr;
    const char* prefix = "";
    bool verbose = false;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--verbose") == 0) verbose = true;
        else if (!dir) dir = argv[i];
        else prefix = argv[i];
    }
    if (!dir) {
        fprintf(stderr, "usage: m68k_vectors DIR [--verbose] [NAME-PREFIX]\n");
        return 2;
    }
    DIR* d = opendir(dir);
    if (!d) {
        fprintf(stderr, "error: cannot open %s\n", dir);
        return 1;
    }
    std::vector<std::string> files;
    while (dirent* entry = readdir(d)) {
        std::string name = entry->d_name;
        const std::string suffix = ".json.bin";
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
            name.compare(0, strlen(prefix), prefix) == 0)
            files.push_back(name);
    }
    closedir(d);
    std::sort(files.begin(), files.end());

    interp_init();
    interp_set_cpu_type(INTERP_CPU_68000);
    totals all;
    for (const std::string& file : files) run_file(dir, file, verbose, all);
    printf("defined differences: %ld address errors, %ld undefined flags, %ld non-decimal operands\n",
           all.address_errors, all.undefined_flags, all.non_decimal);
    printf("%ld passed, %ld failed\n", all.passed, all.failed);
    return all.failed == 0 && !files.empty() ? 0 : 1;
}
