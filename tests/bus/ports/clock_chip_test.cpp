// The clock chip: its time source with VK_RTC, the serial protocol through
// the control port and data-out bit, and the two square waves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "bus/bus.h"
#include "bus/bus_internal.h"
#include "exec/cpu.h"
#include "stand_ins.h"

namespace {

constexpr uint32_t RTC_CONTROL = 0x380051;
constexpr uint32_t RTC_OUTPUTS = 0x320001;
constexpr uint8_t DATA = 1, CLOCK = 2, STROBE = 4;
constexpr const char* FIXED_TIME = "2024-02-29 13:45:07";
constexpr uint64_t FIXED_TIME_BITS = 0x242429134507;

class ClockChip : public ::testing::Test {
protected:
    void SetUp() override {
        reset_stand_ins();
        setenv("VK_RTC", FIXED_TIME, 1);
        io_init(1);
    }
    void TearDown() override { unsetenv("VK_RTC"); }

    static void control(uint8_t lines) { io_write8(RTC_CONTROL, lines); }

    // One data bit in on a rising clock edge, the clock left low.
    static void clock_bit(int data) {
        control((uint8_t)data);
        control((uint8_t)(data | CLOCK));
        control((uint8_t)data);
    }

    // A 4-bit command, least significant bit first, then a strobe.
    static void command(int bits) {
        for (int i = 0; i < 4; i++) clock_bit((bits >> i) & 1);
        control(STROBE);
        control(0);
    }

    static int time_pulse() { return io_read8(RTC_OUTPUTS) >> 6 & 1; }
    static int data_out() { return io_read8(RTC_OUTPUTS) >> 7 & 1; }
};

struct FixedTime {
    const char* text;
    uint64_t bits;
};

TEST_F(ClockChip, ValidFixedTimes) {
    const FixedTime rows[] = {
        {"2024-02-29 13:45:07", 0x242429134507},  // Thursday
        {"1999-12-31 23:59:59", 0x99C531235959},  // Friday
        {"2026-12-16", 0x26C316000000},           // Wednesday, midnight
        {"2024-2-9 7:5", 0x242509070500},         // missing seconds are 0
        {"2000-02-29 23:59:59", 0x002229235959},  // 2000 is a leap year
        {"2100-12-31 00:00:00", 0x00C531000000},
        {"99999999999-01-01", 0x471201000000},    // an overflowing year saturates, not undefined
    };
    for (const FixedTime& row : rows) {
        setenv("VK_RTC", row.text, 1);
        EXPECT_EQ(rtc_current_time(), row.bits) << row.text;
    }
}

uint64_t host_time_bits() {
    unsetenv("VK_RTC");
    return rtc_current_time();
}

TEST_F(ClockChip, InvalidValuesFallBackToHostTime) {
    // Dates that do not exist and times of day out of range too.
    for (const char* text : {"2024-13-01", "2024-02-00", "2024-02", "", "noon", "2024-00-10", "2024-02-32",
                             "2024-02-31 25:61:99", "2023-02-29", "2100-02-29", "2024-04-31", "2024-11-31",
                             "2024-01-01 24:00:00", "2024-01-01 23:60:00", "2024-01-01 23:59:60",
                             "2024-01-01 -1:00:00", "2100-01-01 99:99:99", "-1-01-01", "2024--1-01"}) {
        uint64_t before = host_time_bits();
        setenv("VK_RTC", text, 1);
        uint64_t bits = rtc_current_time();
        uint64_t after = host_time_bits();
        EXPECT_TRUE(bits == before || bits == after) << '"' << text << '"';
    }
    // The host time in the chip's layout.
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    uint64_t bits = host_time_bits();
    EXPECT_EQ(bits >> 36 & 0xF, (uint64_t)local.tm_mon + 1);
    EXPECT_EQ(bits >> 40 & 0xFF, (uint64_t)((local.tm_year % 100) / 10 * 16 + local.tm_year % 10));
    EXPECT_EQ(bits >> 32 & 0xF, (uint64_t)local.tm_wday);
}

TEST_F(ClockChip, ReadsTheTimeThroughThePorts) {
    rtc_shift = 0;
    command(3);  // time read
    command(1);  // register shift: data out shows bit 0
    uint64_t bits = 0;
    for (int i = 0; i < 48; i++) {
        bits |= (uint64_t)data_out() << i;
        clock_bit(0);
    }
    EXPECT_EQ(bits, FIXED_TIME_BITS);
}

TEST_F(ClockChip, ShiftingFollowsRisingEdges) {
    control(DATA | CLOCK);
    EXPECT_EQ(rtc_command, 0x8);
    control(DATA | CLOCK);  // clock still high: no second shift
    EXPECT_EQ(rtc_command, 0x8);
    control(0);
    control(CLOCK);
    EXPECT_EQ(rtc_command, 0x4);

    // In register-shift mode the data bit also enters the time at bit 47.
    command(1);
    rtc_shift = 0x000000000003;
    clock_bit(1);
    EXPECT_EQ(rtc_shift, 0x800000000001u);
    EXPECT_EQ(data_out(), 1);
}

TEST_F(ClockChip, ClockEdgeComesBeforeStrobe) {
    clock_bit(1);
    clock_bit(1);
    clock_bit(0);              // command 0110
    rtc_shift = 0;
    control(CLOCK | STROBE);   // shifts a 0 in (0011), then latches it
    EXPECT_EQ(rtc_mode, 3);
    EXPECT_EQ(rtc_shift, FIXED_TIME_BITS);
    EXPECT_EQ(rtc_tp_half_period, 93750);
}

TEST_F(ClockChip, TimeSetIsNotKept) {
    command(1);
    for (int i = 0; i < 48; i++) clock_bit(0);
    command(2);
    command(3);
    EXPECT_EQ(rtc_shift, FIXED_TIME_BITS);
}

struct PulseMode {
    int mode;
    int64_t half_period;
};

TEST_F(ClockChip, TimePulseModes) {
    const PulseMode rows[] = {
        {4, 93750},     {5, 23437},      {6, 2929},        {7, 1464},
        {8, 6000000},   {9, 60000000},   {10, 180000000},  {11, 360000000},
        {0, 93750},     {2, 93750},      {12, 93750},      {15, 93750},  // keep the reset value
    };
    for (const PulseMode& row : rows) {
        io_init(1);
        command(row.mode);
        EXPECT_EQ(rtc_tp_half_period, row.half_period) << "mode " << row.mode;
        cpu_state.cycles = row.half_period - 1;
        EXPECT_EQ(time_pulse(), 0);
        cpu_state.cycles = row.half_period;
        EXPECT_EQ(time_pulse(), 1);
        cpu_state.cycles = 2 * row.half_period;
        EXPECT_EQ(time_pulse(), 0);
    }
}

TEST_F(ClockChip, SquareWavesAreLockedToCycleZero) {
    const struct {
        int64_t cycles;
        int pulse;
        int data;
    } rows[] = {
        {0, 0, 0},         {93749, 0, 0},     {93750, 1, 0},    {187499, 1, 0},
        {187500, 0, 0},    {5999999, 1, 0},   {6000000, 0, 1},  {11999999, 1, 1},
        {12000000, 0, 0},
    };
    for (const auto& row : rows) {
        cpu_state.cycles = row.cycles;
        EXPECT_EQ(time_pulse(), row.pulse) << row.cycles;
        EXPECT_EQ(data_out(), row.data) << row.cycles;
    }
}

}  // namespace
