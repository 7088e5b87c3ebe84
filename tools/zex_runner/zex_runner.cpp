// Runs a CP/M instruction exerciser (zexdoc, zexall) on our Z80 core inside a
// minimal CP/M stand-in and compares what it prints with an expected text.
//
//   zex_runner PROGRAM.com EXPECTED.txt
//
// The stand-in: 64 KB of RAM, the program loaded and started at $0100, the
// BDOS entry at $0005 whose jump address (the word at $0006) is also the top
// of the program's stack. When PC reaches $0005 the call is served here
// (C = 2: print E; C = 9: print from DE up to '$') and returns as RET does;
// PC reaching $0000 ends the run. Exit code 0 when the output matches.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "sound/z80/z80.h"

constexpr uint16_t LOAD_ADDRESS = 0x0100;
constexpr uint16_t BDOS_ENTRY = 0x0005;
constexpr uint16_t WARM_BOOT = 0x0000;
constexpr uint16_t TOP_OF_TPA = 0xF000;  // BDOS jump target and stack top
constexpr uint8_t OPCODE_JP = 0xC3;
constexpr uint8_t BDOS_PRINT_CHARACTER = 2;
constexpr uint8_t BDOS_PRINT_STRING = 9;
constexpr size_t MAX_PROGRAM_SIZE = TOP_OF_TPA - LOAD_ADDRESS;
constexpr size_t MAX_TEXT_SIZE = 1 << 20;

static uint8_t memory[0x10000];  // the machine's flat RAM
static std::string output;       // everything the program printed

// --- bus ---

static uint8_t read_memory(uint64_t, uint16_t address) { return memory[address]; }
static void write_memory(uint64_t, uint16_t address, uint8_t value) { memory[address] = value; }
// The exercisers use no ports.
static uint8_t read_port(z80_state*, uint8_t) { return 0xFF; }
static void write_port(z80_state*, uint8_t, uint8_t) {}

// --- files ---

// Reads a whole file into text; 0 on success.
static int read_file(const char* path, std::string& text) {
    FILE* file = fopen(path, "rb");
    if (!file) {
        fprintf(stderr, "error: cannot open %s\n", path);
        return 1;
    }
    char buffer[4096];
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, count);
        if (text.size() > MAX_TEXT_SIZE) break;
    }
    fclose(file);
    if (text.size() > MAX_TEXT_SIZE) {
        fprintf(stderr, "error: %s is too large\n", path);
        return 1;
    }
    return 0;
}

// --- CP/M ---

static void print_character(char c) {
    output.push_back(c);
    fputc(c, stdout);
}

static void serve_bdos_call(z80_state* z) {
    if (z->C == BDOS_PRINT_CHARACTER) {
        print_character(char(z->E));
    } else if (z->C == BDOS_PRINT_STRING) {
        uint16_t address = uint16_t(z->D << 8 | z->E);
        // A string without '$' would wrap around memory forever; stop after 64 KB.
        for (int n = 0; n < 0x10000 && memory[address] != '$'; n++, address++) {
            print_character(char(memory[address]));
        }
    }
    fflush(stdout);
    // Return as RET does.
    z->PC = uint16_t(memory[uint16_t(z->SP + 1)] << 8 | memory[z->SP]);
    z->SP = uint16_t(z->SP + 2);
    z->WZ = z->PC;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: zex_runner PROGRAM.com EXPECTED.txt\n");
        return 2;
    }
    std::string program;
    std::string expected;
    if (read_file(argv[1], program) || read_file(argv[2], expected)) return 1;
    if (program.size() > MAX_PROGRAM_SIZE) {
        fprintf(stderr, "error: %s does not fit below $%04X\n", argv[1], TOP_OF_TPA);
        return 1;
    }

    memcpy(memory + LOAD_ADDRESS, program.data(), program.size());
    memory[BDOS_ENTRY] = OPCODE_JP;
    memory[BDOS_ENTRY + 1] = uint8_t(TOP_OF_TPA & 0xFF);
    memory[BDOS_ENTRY + 2] = uint8_t(TOP_OF_TPA >> 8);

    z80_state z{};  // zeroed: z80_init keeps the spare control bits
    z80_init(&z);
    z.read_byte = read_memory;
    z.write_byte = write_memory;
    z.port_in = read_port;
    z.port_out = write_port;
    z.PC = LOAD_ADDRESS;

    uint64_t t_states = 0;
    for (;;) {
        if (z.PC == BDOS_ENTRY) {
            serve_bdos_call(&z);
            continue;
        }
        if (z.PC == WARM_BOOT) break;
        uint32_t before = z.t_states;
        z80_step(&z);
        t_states += uint32_t(z.t_states - before);
    }
    fprintf(stdout, "\n");
    fprintf(stderr, "zex_runner: %llu T-states\n", (unsigned long long)t_states);
    if (output != expected) {
        fprintf(stderr, "error: output of %s differs from %s\n", argv[1], argv[2]);
        return 1;
    }
    return 0;
}
