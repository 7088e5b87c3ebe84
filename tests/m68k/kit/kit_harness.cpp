/*
 * Backs the interpreter's memory callbacks with one flat byte array and records data accesses as
 * they happen. The callbacks go through the same peek and poke functions that tests use, so a test
 * can plant operands and inspect results directly. The dasm and imm callbacks bypass log_call, so
 * what they fetch leaves no entry in bus_log. SetUp must run first; step then places a program,
 * rewinds the PC and empties the log before it executes.
 */
#include "kit_harness.h"

#include <cstring>

static uint8_t memory[1u << 24];  // the 24-bit address space
std::vector<bus_call> bus_log;
std::function<void(const bus_call&)> on_bus_call;

static void log_call(char kind, int width, uint32_t address, uint32_t value) {
    bus_log.push_back({kind, width, address, value});
    // The callback gets a reference into bus_log, so it must not use it after adding to or
    // clearing the log.
    if (on_bus_call) on_bus_call(bus_log.back());
}

void poke8(uint32_t address, uint8_t value) { memory[address & 0xFFFFFF] = value; }
uint8_t peek8(uint32_t address) { return memory[address & 0xFFFFFF]; }
void poke16(uint32_t address, uint16_t value) {
    // Clearing bit 0 also keeps a + 1 inside the array: 0xFFFFFF becomes 0xFFFFFE.
    uint32_t a = address & 0xFFFFFE;
    memory[a] = (uint8_t)(value >> 8);
    memory[a + 1] = (uint8_t)value;
}
uint16_t peek16(uint32_t address) {
    uint32_t a = address & 0xFFFFFE;
    return (uint16_t)(memory[a] << 8 | memory[a + 1]);
}
void poke32(uint32_t address, uint32_t value) {
    poke16(address, (uint16_t)(value >> 16));
    // At 0xFFFFFE the low word wraps to address 0.
    poke16(address + 2, (uint16_t)value);
}
uint32_t peek32(uint32_t address) { return (uint32_t)peek16(address) << 16 | peek16(address + 2); }
void load_words(uint32_t address, std::initializer_list<uint16_t> words) {
    for (uint16_t w : words) {
        poke16(address, w);
        address += 2;
    }
}

// --- the ten callbacks ---

uint16_t interp_dasm_read16(uint32_t address) { return peek16(address); }
uint32_t interp_dasm_read32(uint32_t address) { return peek32(address); }
uint16_t interp_read_imm16(uint32_t address) { return peek16(address); }
uint32_t interp_read_imm32(uint32_t address) { return peek32(address); }
uint16_t interp_read16(uint32_t address) {
    uint16_t v = peek16(address);
    log_call('r', 2, address, v);
    return v;
}
uint32_t interp_read32(uint32_t address) {
    uint32_t v = peek32(address);
    log_call('r', 4, address, v);
    return v;
}
uint8_t interp_read8(uint32_t address) {
    uint8_t v = peek8(address);
    log_call('r', 1, address, v);
    return v;
}
void interp_write16(uint32_t address, uint32_t value) {
    poke16(address, (uint16_t)value);
    // The log keeps the value unnarrowed, while memory takes its low 16 bits.
    log_call('w', 2, address, value);
}
void interp_write32(uint32_t address, uint32_t value) {
    poke32(address, value);
    log_call('w', 4, address, value);
}
void interp_write8(uint32_t address, uint32_t value) {
    poke8(address, (uint8_t)value);
    log_call('w', 1, address, value);
}

// --- fixture ---

void KitTest::SetUp() {
    memset(memory, 0, sizeof memory);
    for (uint32_t v = 0; v < 256; v++) poke32(v * 4, TEST_HANDLER);
    bus_log.clear();
    on_bus_call = nullptr;
    interp_init();
    interp_set_cpu_type(INTERP_CPU_68000);
    interp_set_reg(INTERP_REG_SR, 0x2700);
    for (int r = 0; r < 16; r++) interp_set_reg(INTERP_REG_D0 + r, 0);
    // Must follow the loop, whose last round clears A7, the active supervisor stack pointer.
    interp_set_reg(INTERP_REG_SSP, TEST_STACK);
    interp_set_reg(INTERP_REG_USP, 0);
    interp_set_reg(INTERP_REG_PC, TEST_CODE);
    interp_clear_stopped();
    interp_set_irq(0);
}

void KitTest::TearDown() { on_bus_call = nullptr; }

int KitTest::step(std::initializer_list<uint16_t> program) {
    load_words(TEST_CODE, program);
    interp_set_reg(INTERP_REG_PC, TEST_CODE);
    bus_log.clear();
    return interp_execute(1);
}
