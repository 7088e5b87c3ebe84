// The slow paths' decoding order and splitting, seen from the devices they
// call, and the recorder's place around those calls.
#include <gtest/gtest.h>

#include <vector>

#include "bus/bus.h"
#include "bus/bus_internal.h"
#include "stand_ins.h"

namespace {

enum Op { READ16, READ8, WRITE16, WRITE8 };

struct DecodeRow {
    Op op;
    uint32_t address;
    uint32_t value;     // written, or expected from a read
    std::vector<device_call> calls;
};

device_call call(const char* device, uint32_t address, uint32_t value, uint64_t logged = 0) {
    return {device, address, value, logged};
}

uint32_t perform(Op op, uint32_t address, uint32_t value) {
    switch (op) {
    case READ16: return bus_read16_unpaged(address);
    case READ8: return bus_read8_unpaged(address);
    case WRITE16: bus_write16_unpaged(address, (uint16_t)value); return 0;
    case WRITE8: bus_write8_unpaged(address, (uint8_t)value); return 0;
    }
    return 0;
}

class BusDecode : public ::testing::Test {
protected:
    void SetUp() override {
        if (recording) bus_end_recording(nullptr);
        reset_stand_ins();
    }
};

TEST_F(BusDecode, SlowPathTable) {
    const uint8_t io_even = io_read_value(0x3E0000), io_odd = io_read_value(0x3E0001);
    const DecodeRow rows[] = {
        // Video registers come before the I/O range they lie in.
        {READ16, 0x3C0002, VREG_READ_VALUE, {call("vreg_read", 0x3C0002, VREG_READ_VALUE)}},
        {READ16, 0x3DFFFE, VREG_READ_VALUE, {call("vreg_read", 0x3DFFFE, VREG_READ_VALUE)}},
        {READ8, 0x3C0001, VREG_READ_VALUE & 0xFF, {call("vreg_read", 0x3C0000, VREG_READ_VALUE)}},
        {READ8, 0x3C0000, VREG_READ_VALUE >> 8, {call("vreg_read", 0x3C0000, VREG_READ_VALUE)}},
        {WRITE16, 0x3C000C, 0x1234, {call("vreg_write", 0x3C000C, 0x1234)}},
        {WRITE8, 0x3C0003, 0x12, {call("vreg_write", 0x3C0002, 0x1212)}},
        {WRITE8, 0x3D0000, 0x01, {call("vreg_write", 0x3D0000, 0x0101)}},
        // Palette: whole words.
        {WRITE16, 0x400002, 0xABCD, {call("palette_write", 0x400002, 0xABCD)}},
        {READ16, 0x7FFFFE, 0, {call("palette_read", 0x7FFFFE, 0)}},
        {READ8, 0x402003, 0xCD, {call("palette_read", 0x402002, 0xABCD)}},  // 8 KB mirror
        {READ8, 0x400002, 0xAB, {call("palette_read", 0x400002, 0xABCD)}},
        // I/O: bytes, the even half first.
        {READ16, 0x3E0000, (uint32_t)(io_even << 8 | io_odd),
         {call("io_read8", 0x3E0000, io_even), call("io_read8", 0x3E0001, io_odd)}},
        {READ8, 0x320001, io_read_value(0x320001),
         {call("io_read8", 0x320001, io_read_value(0x320001))}},
        {WRITE16, 0x300000, 0x1234,
         {call("io_write8", 0x300000, 0x12), call("io_write8", 0x300001, 0x34)}},
        {WRITE8, 0x3A0003, 0x77, {call("io_write8", 0x3A0003, 0x77)}},
        {WRITE8, 0x3FFFFF, 0x01, {call("io_write8", 0x3FFFFF, 0x01)}},
        // Open bus: nobody is asked, writes vanish.
        {READ16, 0x800000, 0xFFFF, {}},
        {READ8, 0xBFFFFF, 0xFF, {}},
        {READ16, 0xE00000, 0xFFFF, {}},
        {READ8, 0xFFFFFF, 0xFF, {}},
        {READ16, 0x2FFFF0, 0xFFFF, {}},  // the bank register is write-only
        {WRITE16, 0x000000, 0x1234, {}},
        {WRITE8, 0xC00001, 0x12, {}},
        {WRITE16, 0xD00000, 0x1234, {}},
        {WRITE16, 0x900000, 0x1234, {}},
        {WRITE8, 0x2FFFFF, 0x01, {}},  // the bank switch, with no map built: no device
    };
    for (const DecodeRow& row : rows) {
        device_calls.clear();
        uint32_t result = perform(row.op, row.address, row.value);
        if (row.op == READ16 || row.op == READ8) {
            EXPECT_EQ(result, row.value) << std::hex << row.address;
        }
        EXPECT_EQ(device_calls, row.calls) << "op " << row.op << " at $" << std::hex << row.address;
    }
}

TEST_F(BusDecode, PaletteByteWriteMergesIntoItsWord) {
    palette_words[0] = 0xABCD;
    bus_write8_unpaged(0x400001, 0x12);
    EXPECT_EQ(device_calls, (std::vector<device_call>{call("palette_read", 0x400000, 0xABCD),
                                                      call("palette_write", 0x400000, 0xAB12)}));
    palette_words[0] = 0xABCD;
    device_calls.clear();
    bus_write8_unpaged(0x400000, 0x12);
    EXPECT_EQ(device_calls, (std::vector<device_call>{call("palette_read", 0x400000, 0xABCD),
                                                      call("palette_write", 0x400000, 0x12CD)}));
}

// While recording, devices are still called exactly once per access; a read
// is logged after the device answers, a write before the device sees it.
TEST_F(BusDecode, RecordingPerformsDevicesOnceAndLogsAroundThem) {
    bus_begin_recording();
    bus_read16_unpaged(0x3C0006);
    bus_write16_unpaged(0x3C000C, 0x0004);
    bus_write8_unpaged(0x400001, 0x12);
    bus_read16_unpaged(0x380000);
    bus_write8_unpaged(0x320000, 0x42);
    const bus_access* log = nullptr;
    uint64_t count = bus_end_recording(&log);

    const std::vector<device_call> expected = {
        call("vreg_read", 0x3C0006, VREG_READ_VALUE, 0),
        call("vreg_write", 0x3C000C, 0x0004, 2),
        call("palette_read", 0x400000, 0, 3),
        call("palette_write", 0x400000, 0x0012, 3),
        call("io_read8", 0x380000, io_read_value(0x380000), 3),
        call("io_read8", 0x380001, io_read_value(0x380001), 3),
        call("io_write8", 0x320000, 0x42, 5),
    };
    EXPECT_EQ(device_calls, expected);
    ASSERT_EQ(count, 5u);
    EXPECT_EQ(log[0].value, VREG_READ_VALUE);
    EXPECT_EQ(log[3].value, (uint32_t)(io_read_value(0x380000) << 8 | io_read_value(0x380001)));
    EXPECT_EQ(log[2].kind, 1);
    EXPECT_EQ(log[2].size, 1);
    EXPECT_EQ(log[2].address, 0x400001u);
}

// A log that cannot grow must neither stop the accesses nor pass part of a
// block's accesses off as all of them. Its next size here is one that no
// memory holds.
TEST_F(BusDecode, ExhaustedLogKeepsAccessesAndEndsTheRunOnce) {
    bus_begin_recording();
    bus_read16_unpaged(0x3C0006);  // the log exists from here on
    bus_end_recording(nullptr);
    const uint64_t real_capacity = access_capacity;

    testing::internal::CaptureStderr();
    bus_begin_recording();
    access_count = access_capacity = uint64_t(1) << 62;
    bus_write16_unpaged(0x3C000C, 0x0004);
    bus_read16_unpaged(0x3C0006);
    bus_end_recording(nullptr);
    access_capacity = real_capacity;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "error: out of memory for the verification access log\n");
    EXPECT_FALSE(bus_recording_complete());
    EXPECT_EQ(failed_stop_requests, 1);
    const std::vector<device_call> performed = {
        call("vreg_read", 0x3C0006, VREG_READ_VALUE, 0),
        call("vreg_write", 0x3C000C, 0x0004, uint64_t(1) << 62),
        call("vreg_read", 0x3C0006, VREG_READ_VALUE, uint64_t(1) << 62),
    };
    EXPECT_EQ(device_calls, performed);

    // What still fits in the log is recorded whole until the run ends.
    bus_begin_recording();
    bus_read16_unpaged(0x3C0006);
    const bus_access* log = nullptr;
    EXPECT_EQ(bus_end_recording(&log), 1u);
    EXPECT_TRUE(bus_recording_complete());
    EXPECT_EQ(log[0].address, 0x3C0006u);
    access_log_exhausted = 0;
}

TEST_F(BusDecode, FetchAsksNoDevice) {
    for (uint32_t address : {0x320000u, 0x300000u, 0x3C0000u, 0x400000u, 0x800000u})
        EXPECT_EQ(bus_fetch16(address), 0xFFFF);
    EXPECT_TRUE(device_calls.empty());
}

}  // namespace
