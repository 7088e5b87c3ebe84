// Byte and word accesses that reach the video registers and the palette
// through the bus: a byte lands in both halves of a register word; a palette
// byte is a read-modify-write of its word, converted again as a whole.
#include <gtest/gtest.h>

#include <cstdint>

#include "bus/bus.h"
#include "exec/cpu.h"
#include "video/video.h"
#include "video/video_internal.h"

namespace {

class VideoThroughBus : public ::testing::Test {
protected:
    void SetUp() override {
        cpu_state.pending_irq = 0;
        cpu_state.run_target = INT64_MAX;
        vreg_reset();
        palette_set_bank(0);
    }
};

TEST_F(VideoThroughBus, RegisterByteWritesFillBothHalves) {
    bus_write8_slow(0x3C0003, 0x12);
    EXPECT_EQ(vram[0], 0x1212);
    EXPECT_EQ(vram_address, 1);

    cpu_state.pending_irq = IRQ_VBLANK | IRQ_TIMER | IRQ_RESET;
    bus_write8_slow(0x3C000D, 0x01);  // acknowledges with 0x0101: the reset bit only
    EXPECT_EQ(cpu_state.pending_irq, IRQ_VBLANK | IRQ_TIMER);

    vram[1] = 0xABCD;
    EXPECT_EQ(bus_read8_slow(0x3C0000), 0xAB);
    EXPECT_EQ(bus_read8_slow(0x3C0001), 0xCD);
    EXPECT_EQ(bus_read16_slow(0x3DFFF2), 0xABCD);  // the block repeats to $3DFFFF
}

TEST_F(VideoThroughBus, PaletteByteWritesReplaceOneHalfAndReconvert) {
    struct byte_case {
        uint32_t address;
        uint16_t result;
    };
    const byte_case cases[] = {{0x400001, 0xAB12}, {0x400000, 0x12CD}, {0x7FE001, 0xAB12}};
    for (const byte_case& c : cases) {
        bus_write16_slow(0x400000, 0xABCD);
        bus_write8_slow(c.address, 0x12);
        EXPECT_EQ(palette_ram[0][0], c.result) << std::hex << c.address;
        EXPECT_EQ(palette_rgb[0][0], palette_word_to_argb(c.result)) << std::hex << c.address;
        EXPECT_EQ(bus_read8_slow(0x400000), c.result >> 8);
        EXPECT_EQ(bus_read8_slow(0x402001), c.result & 0xFF);
    }
    // Bank 1 is a separate word.
    palette_set_bank(1);
    bus_write8_slow(0x400001, 0x34);
    EXPECT_EQ(palette_ram[1][0] & 0xFF, 0x34);
    EXPECT_EQ(palette_ram[0][0], 0xAB12);
    palette_set_bank(0);
}

}  // namespace
