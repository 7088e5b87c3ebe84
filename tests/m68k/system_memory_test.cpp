// The kit running through the system's own memory callbacks and page tables.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "bus/bus.h"
#include "exec/cpu.h"
#include "exec/m68k/m68k.h"

namespace {

class KitOnPageTables : public ::testing::Test {
protected:
    std::vector<uint8_t> rom = std::vector<uint8_t>(0x10000);
    std::vector<uint8_t> ram = std::vector<uint8_t>(0x10000);
    void SetUp() override {
        memset(&cpu_state, 0, sizeof cpu_state);
        cpu_state.read_pages[0x00] = rom.data();
        cpu_state.read_pages[0x10] = ram.data();
        cpu_state.write_pages[0x10] = ram.data();
        interp_init();
        interp_set_cpu_type(INTERP_CPU_68000);
        interp_set_reg(INTERP_REG_SR, 0x2700);
        interp_set_reg(INTERP_REG_A0 + 7, 0x10F000);
        interp_set_reg(INTERP_REG_PC, 0x000400);
        interp_clear_stopped();
        interp_set_irq(0);
    }
    void TearDown() override { memset(&cpu_state, 0, sizeof cpu_state); }
    void load(uint32_t address, std::initializer_list<uint16_t> words) {
        for (uint16_t w : words) {
            rom[address] = (uint8_t)(w >> 8);
            rom[address + 1] = (uint8_t)w;
            address += 2;
        }
    }
};

TEST_F(KitOnPageTables, RunsAProgramThroughTheHostPages) {
    load(0x400, {
        0x41F9, 0x0010, 0x0100,  // lea $100100,a0
        0x30FC, 0x1234,          // move.w #$1234,(a0)+
        0x10FC, 0x0056,          // move.b #$56,(a0)+
        0x6104,                  // bsr.s +4
        0x4E72, 0x2700,          // stop #$2700
        0x2F3C, 0xCAFE, 0xBABE,  // move.l #$cafebabe,-(a7)
        0x201F,                  // move.l (a7)+,d0
        0x4E75,                  // rts
    });
    while (!interp_is_stopped()) interp_execute(1000);
    EXPECT_EQ(ram[0x100], 0x12);
    EXPECT_EQ(ram[0x101], 0x34);
    EXPECT_EQ(ram[0x102], 0x56);
    EXPECT_EQ(interp_get_reg(INTERP_REG_D0), 0xCAFEBABEu);
    EXPECT_EQ(interp_get_reg(INTERP_REG_A0 + 7), 0x10F000u);
    EXPECT_EQ(interp_get_reg(INTERP_REG_PC), 0x000414u);
    EXPECT_EQ(ram[0xEFFC], 0x00);  // the return address $000410, pushed by BSR
    EXPECT_EQ(ram[0xEFFE], 0x04);
    EXPECT_EQ(ram[0xEFFF], 0x10);
}

TEST_F(KitOnPageTables, DisassemblesThroughTheDisassemblerCallbacks) {
    load(0x400, {0x3140, 0x0002});
    char text[128];
    EXPECT_EQ(interp_disassemble(text, 0x400, INTERP_CPU_68000), 4u);
    EXPECT_STREQ(text, "move.w d0,$2(a0)");
}

}  // namespace

// The callbacks' inline fast paths (the remembered code page, longs in one
// lookup) against their out-of-line paths: the same random programs run once
// on the mapped pages and once while the access recorder holds every page
// back, so that each access goes through the bus entry points. Registers,
// cycles and memory must end the same. Every page is mapped (no device is
// reached, whatever the programs address), mirrors included, and code and
// data sit near page ends, so that fetches and longs cross them.
namespace fast_and_bus_paths {

constexpr uint32_t PAGE = 0x10000;
constexpr int PROGRAMS = 300;
constexpr int SLICES = 20;

constexpr int ROM_PAGES = 2;
constexpr int RAM_PAGES = 4;

// Host pages of their own, so that a long read past a page's end cannot find
// the next page's bytes by chance.
struct machine {
    std::vector<std::vector<uint8_t>> rom = std::vector<std::vector<uint8_t>>(ROM_PAGES, std::vector<uint8_t>(PAGE));
    std::vector<std::vector<uint8_t>> ram = std::vector<std::vector<uint8_t>>(RAM_PAGES, std::vector<uint8_t>(PAGE));
};

struct outcome {
    std::vector<uint32_t> registers;
    std::vector<int> cycles;
    std::vector<std::vector<uint8_t>> ram;
};

static uint32_t next_random(uint64_t& state) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return (uint32_t)(state >> 33);
}

static void map(machine& m) {
    memset(&cpu_state, 0, sizeof cpu_state);
    // Neighbouring pages on different host pages: $10 on RAM page 0, $11 on 3, ...
    for (uint32_t p = 0; p < 256; p++) {
        uint8_t* ram_page = m.ram[(p * 3) % RAM_PAGES].data();
        cpu_state.read_pages[p] = p < 0x10 ? m.rom[p % ROM_PAGES].data() : ram_page;
        cpu_state.write_pages[p] = ram_page;
    }
}

// A program of random words around the end of page $00, vectors into it, and
// random RAM; address registers point near the end of RAM page $10.
static void make_program(machine& m, uint64_t seed) {
    uint64_t s = seed;
    for (std::vector<uint8_t>& page : m.rom) {
        for (uint8_t& b : page) b = (uint8_t)next_random(s);
    }
    for (uint32_t v = 0; v < 64; v++) {
        uint32_t target = 0xFF00 + (next_random(s) & 0x1FE);
        for (int i = 0; i < 4; i++) m.rom[0][v * 4 + i] = (uint8_t)(target >> (24 - 8 * i));
    }
    for (std::vector<uint8_t>& page : m.ram) {
        for (uint8_t& b : page) b = (uint8_t)next_random(s);
    }
}

static outcome run(machine& m, uint64_t seed, bool through_bus) {
    map(m);
    uint64_t s = seed ^ 0x5DEECE66Dull;
    interp_init();
    interp_set_cpu_type(INTERP_CPU_68000);
    interp_set_reg(INTERP_REG_SR, 0x2700);
    for (int r = 0; r < 16; r++) {
        uint32_t v = next_random(s);
        if (r >= 8) v = 0x10FFF0 + (v & 0x1E) + (v & 0x100 ? 0x10000 : 0);  // near the end of $10 or $11
        interp_set_reg(r, v);
    }
    interp_set_reg(INTERP_REG_USP, 0x10FFF8);
    interp_set_reg(INTERP_REG_SSP, 0x110010);
    interp_set_reg(INTERP_REG_PC, 0xFF00 + (next_random(s) & 0x1FE));
    interp_clear_stopped();
    interp_set_irq(0);
    if (through_bus) bus_begin_recording();
    outcome o;
    for (int i = 0; i < SLICES && !interp_is_stopped(); i++) o.cycles.push_back(interp_execute(1 + i * 7));
    if (through_bus) bus_end_recording(nullptr);
    for (int r = 0; r <= INTERP_REG_SSP; r++) o.registers.push_back(interp_get_reg(r));
    o.ram = m.ram;
    return o;
}

TEST(KitFastPaths, MatchTheBusEntryPoints) {
    machine m;
    for (int p = 0; p < PROGRAMS; p++) {
        uint64_t seed = 0x9E3779B97F4A7C15ull * (p + 1);
        make_program(m, seed);
        machine copy = m;
        outcome fast = run(m, seed, false);
        outcome bus = run(copy, seed, true);
        ASSERT_EQ(fast.cycles, bus.cycles) << "program " << p;
        ASSERT_EQ(fast.registers, bus.registers) << "program " << p;
        ASSERT_TRUE(fast.ram == bus.ram) << "program " << p;
    }
    memset(&cpu_state, 0, sizeof cpu_state);
}

}  // namespace fast_and_bus_paths
