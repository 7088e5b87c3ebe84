// quorvel_fuzz_romset DIR SEED COUNT: writes a ROM set of random 68000 code
// for the recompiler's fuzz test. The program ROM holds COUNT sequences of
// random instructions, one per 64-byte slot from FUZZ_FIRST, each ending
// with JMP (A6); branches mostly stay inside their slot, so loops form; the
// rest of the program ROM and the system ROM hold ILLEGAL words, so an exit
// target outside the sequences is a routine of one instruction. DIR/fuzz.misses
// lists the sequences' starts for the recompiler.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "exec/m68k/m68k_decode.h"

constexpr uint32_t PROGRAM_BYTES = 0x100000;
constexpr uint32_t BANKED_BYTES = 0x200000;
constexpr uint32_t SYSTEM_BYTES = 0x20000;
constexpr uint32_t FUZZ_FIRST = 0x010000;   // first slot; fuzz_test.cpp knows it too
constexpr uint32_t SLOT_BYTES = 64;
constexpr uint32_t SLOT_CODE_BYTES = SLOT_BYTES - 2;  // room left for the closing JMP (A6)
constexpr uint16_t ILLEGAL_WORD = 0x4AFC;
constexpr uint16_t JMP_A6 = 0x4ED6;
constexpr uint32_t EXCEPTION_HANDLER = 0x000400;  // every vector: an ILLEGAL word
constexpr int WILD_BRANCH_PERCENT = 10;           // branches left with their random displacement
constexpr int KEPT_EXCEPTION_WORD_PERCENT = 10;   // undefined, line A/F and ILLEGAL words kept

static std::mt19937 rng;

static uint32_t random_bits(int bits) { return (uint32_t)(rng() & ((bits >= 32) ? 0xFFFFFFFFu : (1u << bits) - 1)); }
static int percent() { return (int)(rng() % 100); }

static void put16(std::vector<uint8_t>& image, uint32_t at, uint16_t w) {
    image[at] = (uint8_t)(w >> 8);
    image[at + 1] = (uint8_t)w;
}

// An even offset inside the slot, for a branch that stays there.
static uint32_t target_in_slot(uint32_t slot) { return slot + 2 * (random_bits(16) % (SLOT_CODE_BYTES / 2)); }

// One random instruction at `at`, if it fits before `end`; its length, or 0.
static uint32_t random_instruction(std::vector<uint8_t>& image, uint32_t slot, uint32_t at, uint32_t end) {
    for (;;) {
        uint16_t w = (uint16_t)random_bits(16);
        const m68k_instr& in = m68k_decode(w);
        if (in.op == OP_STOP) continue;  // left to the interpreter by every routine
        bool exception_word = in.op == OP_UNDEFINED || in.op == OP_LINEA || in.op == OP_LINEF || in.op == OP_ILLEGAL;
        if (exception_word && percent() >= KEPT_EXCEPTION_WORD_PERCENT) continue;
        uint32_t length = (uint32_t)m68k_instr_bytes(in);
        if (at + length > end) return 0;
        bool branch = in.op == OP_BRA || in.op == OP_BCC || in.op == OP_BSR || in.op == OP_DBCC;
        if (branch && percent() >= WILD_BRANCH_PERCENT) {
            // Keep the target inside the slot: loops and forward jumps.
            int32_t displacement = (int32_t)target_in_slot(slot) - (int32_t)(at + 2);
            if (in.src_mode == EA_REL8 && displacement != 0 && displacement >= -128 && displacement <= 127) {
                w = (uint16_t)((w & 0xFF00) | (uint8_t)(int8_t)displacement);
                put16(image, at, w);
                return 2;
            }
            if (in.src_mode == EA_REL16 || in.dst_mode == EA_REL16) {
                put16(image, at, w);
                put16(image, at + 2, (uint16_t)(int16_t)displacement);
                return 4;
            }
        }
        put16(image, at, w);
        // Extension words: displacements, absolute addresses and index words
        // even, so that word accesses are mostly at even addresses (the
        // interpreter compares an odd one as it is); immediates and register
        // masks any value.
        uint32_t cursor = at + 2;
        int src_size = (in.op == OP_BTST || in.op == OP_BCHG || in.op == OP_BCLR || in.op == OP_BSET) ? 1 : in.size;
        const int first_mode = in.dst_first ? in.dst_mode : in.src_mode;
        const int second_mode = in.dst_first ? in.src_mode : in.dst_mode;
        const int first_size = in.dst_first ? in.size : src_size;
        const int second_size = in.dst_first ? src_size : in.size;
        for (int k = 0; k < 2; k++) {
            int mode = k == 0 ? first_mode : second_mode;
            int words = m68k_ea_ext_words(mode, k == 0 ? first_size : second_size);
            for (int i = 0; i < words; i++, cursor += 2) {
                uint16_t v = (uint16_t)random_bits(16);
                if (mode != EA_IMM && mode != EA_REGLIST) v &= 0xFFFE;
                put16(image, cursor, v);
            }
        }
        return length;
    }
}

static int write_words_le(const std::string& path, const std::vector<uint8_t>& big_endian) {
    std::vector<uint8_t> swapped(big_endian);
    for (size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return -1;
    bool ok = fwrite(swapped.data(), 1, swapped.size(), f) == swapped.size();
    return fclose(f) == 0 && ok ? 0 : -1;
}

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: %s DIR SEED COUNT\n", argv[0]);
        return 2;
    }
    std::string dir = argv[1];
    rng.seed((uint32_t)strtoul(argv[2], nullptr, 10));
    uint32_t count = (uint32_t)strtoul(argv[3], nullptr, 10);
    if (count == 0 || FUZZ_FIRST + count * SLOT_BYTES > PROGRAM_BYTES) {
        fprintf(stderr, "error: %u sequences do not fit\n", count);
        return 2;
    }

    std::vector<uint8_t> program(PROGRAM_BYTES), system(SYSTEM_BYTES);
    for (uint32_t a = 0; a < PROGRAM_BYTES; a += 2) put16(program, a, ILLEGAL_WORD);
    for (uint32_t a = 0; a < SYSTEM_BYTES; a += 2) put16(system, a, ILLEGAL_WORD);
    for (uint32_t v = 0; v < 64; v++) {
        put16(program, 4 * v, (uint16_t)(EXCEPTION_HANDLER >> 16));
        put16(program, 4 * v + 2, (uint16_t)EXCEPTION_HANDLER);
    }

    std::string misses;
    for (uint32_t k = 0; k < count; k++) {
        uint32_t slot = FUZZ_FIRST + k * SLOT_BYTES;
        uint32_t at = slot, end = slot + SLOT_CODE_BYTES;
        while (uint32_t length = random_instruction(program, slot, at, end)) at += length;
        while (at < end) {  // whatever room is left: more closing jumps
            put16(program, at, JMP_A6);
            at += 2;
        }
        put16(program, end, JMP_A6);
        char line[16];
        snprintf(line, sizeof line, "%06X\n", slot);
        misses += line;
    }

    std::vector<uint8_t> banked(BANKED_BYTES, 0xFF);
    FILE* f = fopen((dir + "/fuzz.misses").c_str(), "w");
    if (!f || fputs(misses.c_str(), f) < 0 || fclose(f) != 0 || write_words_le(dir + "/417-p1.p1", program) != 0 ||
        write_words_le(dir + "/417-sp2.sp2", banked) != 0 || write_words_le(dir + "/sysrom-e2.bin", system) != 0) {
        fprintf(stderr, "error: cannot write the fuzz set into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
