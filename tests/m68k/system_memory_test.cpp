// The kit running through the system's own memory callbacks and page tables.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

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
