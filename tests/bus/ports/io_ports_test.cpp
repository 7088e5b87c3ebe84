// The I/O ports' read and write tables and the system latch's decoding, seen
// from the functions of other areas they call.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "bus/bus.h"
#include "bus/bus_internal.h"
#include "stand_ins.h"

namespace {

class IoPorts : public ::testing::Test {
protected:
    void SetUp() override {
        reset_stand_ins();
        io_init(1);
    }

    void press(int input, uint8_t value) {
        uint8_t record[10] = {};
        record[input] = value;
        io_set_inputs(record);
    }
};

struct PortRead {
    uint32_t address;
    uint8_t mask;  // bits compared
    uint8_t expected;
};

TEST_F(IoPorts, ReadsWithNothingPressed) {
    const PortRead rows[] = {
        {0x300000, 0xFF, 0xFF}, {0x300001, 0xFF, 0xFF}, {0x300081, 0xFF, 0xBF},
        {0x300181, 0xFF, 0xBF}, {0x31FFFF, 0xFF, 0xBF}, {0x320001, 0x3F, 0x3F},
        {0x33FFFF, 0x3F, 0x3F}, {0x340000, 0xFF, 0xFF}, {0x340001, 0xFF, 0xFF},
        {0x380000, 0xFF, 0xFF}, {0x380001, 0xFF, 0xFF}, {0x39FFFE, 0xFF, 0xFF},
        {0x360000, 0xFF, 0xFF}, {0x3A0000, 0xFF, 0xFF}, {0x3A0001, 0xFF, 0xFF},
        {0x3E0000, 0xFF, 0xFF}, {0x3FFFFF, 0xFF, 0xFF},
    };
    for (const PortRead& row : rows)
        EXPECT_EQ(io_read8(row.address) & row.mask, row.expected) << std::hex << row.address;
    EXPECT_TRUE(port_calls.empty());  // only the sound reply has an effect
}

struct PressedRead {
    int input;      // byte of the input record
    uint8_t value;  // what the record holds there
    PortRead port;
};

TEST_F(IoPorts, ButtonsReadActiveLow) {
    const PressedRead rows[] = {
        {0, 0x81, {0x300000, 0xFF, 0x7E}},  // P1 up and D
        {0, 0xFF, {0x30FFFE, 0xFF, 0x00}},
        {0, 0xFF, {0x300001, 0xFF, 0xFF}},
        {1, 0x10, {0x340000, 0xFF, 0xEF}},  // P2 A
        {1, 0x10, {0x300000, 0xFF, 0xFF}},
        {2, 1, {0x380000, 0xFF, 0xFE}},     // P1 start
        {4, 1, {0x380000, 0xFF, 0xFD}},     // P1 select
        {3, 2, {0x380000, 0xFF, 0xFB}},     // P2 start: any non-zero value
        {5, 1, {0x380000, 0xFF, 0xF7}},     // P2 select
        {6, 1, {0x320001, 0x3F, 0x3E}},     // coin 1
        {7, 1, {0x320001, 0x3F, 0x3D}},     // coin 2
        {8, 1, {0x320001, 0x3F, 0x3B}},     // service
        {9, 1, {0x300081, 0xFF, 0x3F}},     // test
        {9, 1, {0x300181, 0xFF, 0x3F}},
        {9, 1, {0x31FFFF, 0xFF, 0x3F}},
        {9, 1, {0x300001, 0xFF, 0xFF}},     // bit 7 of the address clear: not the test byte
    };
    for (const PressedRead& row : rows) {
        press(row.input, row.value);
        EXPECT_EQ(io_read8(row.port.address) & row.port.mask, row.port.expected)
            << "input " << row.input << " at $" << std::hex << row.port.address;
    }
}

TEST_F(IoPorts, SystemTypeAndInitialisation) {
    press(9, 1);
    io_init(0);
    EXPECT_EQ(io_read8(0x380000), 0x7F);
    EXPECT_EQ(io_read8(0x300081), 0xBF);  // inputs cleared
    io_init(1);
    EXPECT_EQ(io_read8(0x380000), 0xFF);
}

TEST_F(IoPorts, SoundReplyIsTheOnlyReadWithAnEffect) {
    EXPECT_EQ(io_read8(0x320000), SOUND_REPLY);
    EXPECT_EQ(io_read8(0x33FFFE), SOUND_REPLY);
    EXPECT_EQ(port_calls, (std::vector<port_call>{{"sound_read_reply", SOUND_REPLY},
                                                  {"sound_read_reply", SOUND_REPLY}}));
}

struct PortWrite {
    uint32_t address;
    uint8_t value;
    std::vector<port_call> calls;
};

TEST_F(IoPorts, WritesAndSystemLatch) {
    const port_call kick = {"run_watchdog_kick", -1};
    const PortWrite rows[] = {
        {0x300001, 0x00, {kick}},
        {0x300081, 0x12, {kick}},
        {0x31FFFF, 0xFF, {kick}},
        {0x300000, 0x01, {}},
        {0x31FFFE, 0x01, {}},
        {0x320000, 0x5A, {{"sound_write_command", 0x5A}}},
        {0x33FFFE, 0x01, {{"sound_write_command", 0x01}}},
        {0x320001, 0x5A, {}},
        {0x340000, 0x01, {}}, {0x340001, 0x01, {}}, {0x360001, 0x01, {}},
        {0x3E0001, 0x01, {}}, {0x380050, 0x07, {}},
        // System latch: bits 1-3 pick the switch, bit 4 clears it, the byte is ignored.
        {0x3A0002, 0x01, {}},  // even: nothing
        {0x3A0003, 0x00, {{"map_select_vectors", 1}}},
        {0x3A0013, 0xFF, {{"map_select_vectors", 0}}},
        {0x3A0023, 0x00, {{"map_select_vectors", 1}}},  // only bits 0-4 decode
        {0x3BFFE3, 0x00, {{"map_select_vectors", 1}}},
        {0x3A000B, 0x00, {{"video_set_fix_source", 1}, {"sound_select_rom", 1}}},
        {0x3A001B, 0x00, {{"video_set_fix_source", 0}, {"sound_select_rom", 0}}},
        {0x3A000D, 0x00, {{"map_set_backup_lock", 1}}},
        {0x3A001D, 0x00, {{"map_set_backup_lock", 0}}},
        {0x3A000F, 0x00, {{"palette_set_bank", 1}}},
        {0x3A001F, 0x00, {{"palette_set_bank", 0}}},
        {0x3BFFFF, 0x00, {{"palette_set_bank", 0}}},
        {0x3A0001, 0x00, {}}, {0x3A0005, 0x00, {}}, {0x3A0007, 0x00, {}},
        {0x3A0009, 0x00, {}}, {0x3A0011, 0x00, {}}, {0x3A0019, 0x00, {}},
    };
    for (const PortWrite& row : rows) {
        port_calls.clear();
        io_write8(row.address, row.value);
        EXPECT_EQ(port_calls, row.calls) << std::hex << row.address;
    }
}

TEST_F(IoPorts, ClockChipPortRepeatsEvery128Bytes) {
    io_write8(0x380050, 0x03);  // data 1, clock rising, but the wrong port
    EXPECT_EQ(rtc_command, 0);
    io_write8(0x3800D1, 0x03);
    EXPECT_EQ(rtc_command, 0x8);
    io_write8(0x39FFD1, 0x00);
    io_write8(0x39FFD1, 0x03);
    EXPECT_EQ(rtc_command, 0xC);
}

}  // namespace
