// The calendar clock: a serial chip with the uPD4990A command set. The 68000
// clocks 4-bit commands in through the control port, strobes them, and reads
// the 48-bit time out one bit at a time. The chip keeps no time of its own: a
// time read samples VK_RTC when that holds a valid date, else the host's local
// time. Its two square-wave outputs are derived from the cycle counter.
#include <cstdlib>
#include <ctime>

#include "bus/bus.h"
#include "bus/bus_internal.h"
#include "common/saturating_decimal.h"

constexpr int64_t CPU_CLOCK_HZ = 12000000;
constexpr int64_t HALF_SECOND = CPU_CLOCK_HZ / 2;  // data out's idle square wave is 1 Hz
constexpr int64_t RESET_HALF_PERIOD = CPU_CLOCK_HZ / 64 / 2;  // 64 Hz time pulse after reset
constexpr int SHIFT_TOP_BIT = 47;                  // data in enters the time register here

// Control byte lines.
constexpr uint8_t LINE_DATA = 0x01, LINE_CLOCK = 0x02, LINE_STROBE = 0x04;

// Commands, as latched into rtc_mode by a strobe.
constexpr uint8_t MODE_REGISTER_SHIFT = 1;
constexpr uint8_t MODE_TIME_READ = 3;
constexpr uint8_t MODE_PULSE_FIRST = 4;   // 4-7: 64, 256, 2,048, 4,096 Hz
constexpr uint8_t MODE_SECONDS_FIRST = 8;  // 8-11: one pulse every 1, 10, 30, 60 s
constexpr uint8_t MODE_SECONDS_LAST = 11;
constexpr int64_t PULSE_FREQUENCIES[4] = {64, 256, 2048, 4096};
constexpr int64_t PULSE_SECONDS[4] = {1, 10, 30, 60};

// Sakamoto's month offsets for the day of the week.
constexpr int WEEKDAY_MONTH_OFFSETS[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};

uint8_t rtc_command;     // 4-bit command register, shifted in from bit 3
uint8_t rtc_mode;        // command latched by the last strobe
uint64_t rtc_shift;      // 48-bit time register; bit 0 is data out in shift mode
// Half period of the time pulse in cycles. It starts at its reset value, not
// 0, so that reading the outputs before io_init cannot divide by zero.
int64_t rtc_tp_half_period = RESET_HALF_PERIOD;
uint32_t rtc_clock_level;   // clock line of the last control write
uint32_t rtc_strobe_level;  // strobe line of the last control write

// --- time source ---

// BCD of a field, cut to 8 bits; out-of-range values are encoded by the same
// rule (two's complement for negative ones) rather than refused.
static uint64_t bcd_byte(int64_t value) {
    return ((uint64_t)(value / 10) << 4 | (uint64_t)(value % 10)) & 0xFF;
}

// One integer field as scanf's %d reads it: blanks, a sign, decimal digits.
// Out-of-range values saturate instead of being undefined.
static int read_int_field(const char** cursor, int* value) {
    int32_t parsed = 0;
    if (!saturating_decimal_read(*cursor, &parsed, cursor)) return 0;
    *value = parsed;
    return 1;
}

// Reads "Y-M-D H:M:S" into fields[0..5] the way the format "%d-%d-%d %d:%d:%d"
// does (a blank in the format matches any run of blanks, none included) and
// returns how many fields were converted.
static int scan_date_time(const char* text, int fields[6]) {
    static const char separators[6] = {'-', '-', ' ', ':', ':', 0};
    const char* cursor = text;
    int converted = 0;
    while (converted < 6) {
        if (!read_int_field(&cursor, &fields[converted])) break;
        converted++;
        char separator = separators[converted - 1];
        if (!separator) break;
        if (separator == ' ') {
            while (*cursor == ' ' || (*cursor >= '\t' && *cursor <= '\r')) cursor++;
        } else if (*cursor == separator) {
            cursor++;
        } else {
            break;
        }
    }
    return converted;
}

static bool is_leap_year(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

static int days_in_month(int year, int month) {
    if (month == 2) return is_leap_year(year) ? 29 : 28;
    return month == 4 || month == 6 || month == 9 || month == 11 ? 30 : 31;
}

// A day that exists in the Gregorian calendar (from year 0 on; the chip can
// only show years as two BCD digits) at a time of day that exists.
static bool is_valid_date_time(const int f[6]) {
    int year = f[0], month = f[1], day = f[2], hour = f[3], minute = f[4], second = f[5];
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) return false;
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

static int weekday_of(int year, int month, int day) {
    int64_t y = month < 3 ? (int64_t)year - 1 : year;
    int64_t sum = y + y / 4 - y / 100 + y / 400 + WEEKDAY_MONTH_OFFSETS[month - 1] + day;
    return (int)(sum % 7);
}

// --- public ---

uint64_t rtc_pack_time(int year, int month, int day, int weekday, int hour, int minute,
                       int second) {
    return bcd_byte(second) | bcd_byte(minute) << 8 | bcd_byte(hour) << 16 | bcd_byte(day) << 24 |
           (uint64_t)(weekday & 0xF) << 32 | (uint64_t)(month & 0xF) << 36 |
           bcd_byte((int64_t)year % 100) << 40;
}

uint64_t rtc_current_time() {
    const char* fixed = getenv("VK_RTC");
    if (fixed && *fixed) {
        int f[6] = {0, 0, 0, 0, 0, 0};
        int converted = scan_date_time(fixed, f);
        if (converted >= 3 && is_valid_date_time(f))
            return rtc_pack_time(f[0], f[1], f[2], weekday_of(f[0], f[1], f[2]), f[3], f[4], f[5]);
    }
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    return rtc_pack_time(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday,
                         local.tm_hour, local.tm_min, local.tm_sec);
}

void rtc_reset() {
    rtc_command = 0;
    rtc_mode = 0;
    rtc_clock_level = 0;
    rtc_strobe_level = 0;
    rtc_tp_half_period = RESET_HALF_PERIOD;
    rtc_shift = rtc_current_time();
}

void rtc_control_write(uint8_t value) {
    uint32_t data = value & LINE_DATA ? 1 : 0;
    uint32_t clock = value & LINE_CLOCK ? 1 : 0;
    uint32_t strobe = value & LINE_STROBE ? 1 : 0;
    // The clock edge comes first, so a byte raising both lines latches a
    // command that already holds its own data bit.
    if (clock && !rtc_clock_level) {
        rtc_command = (uint8_t)(data << 3 | rtc_command >> 1);
        if (rtc_mode == MODE_REGISTER_SHIFT)
            rtc_shift = (uint64_t)data << SHIFT_TOP_BIT | rtc_shift >> 1;
    }
    if (strobe && !rtc_strobe_level) {
        rtc_mode = rtc_command & 0xF;
        if (rtc_mode == MODE_TIME_READ) {
            rtc_shift = rtc_current_time();
        } else if (rtc_mode >= MODE_PULSE_FIRST && rtc_mode < MODE_SECONDS_FIRST) {
            rtc_tp_half_period = CPU_CLOCK_HZ / PULSE_FREQUENCIES[rtc_mode - MODE_PULSE_FIRST] / 2;
        } else if (rtc_mode >= MODE_SECONDS_FIRST && rtc_mode <= MODE_SECONDS_LAST) {
            rtc_tp_half_period = PULSE_SECONDS[rtc_mode - MODE_SECONDS_FIRST] * HALF_SECOND;
        }
        // Register hold, time set (the shifted-in time is not kept) and the
        // interval timer and test commands change nothing further.
    }
    rtc_clock_level = clock;
    rtc_strobe_level = strobe;
}

// The wave is locked to cycle 0, not to the moment the mode was chosen.
int rtc_time_pulse_level() { return (int)((cpu_state.cycles / rtc_tp_half_period) & 1); }

int rtc_data_out_level() {
    if (rtc_mode == MODE_REGISTER_SHIFT) return (int)(rtc_shift & 1);
    return (int)((cpu_state.cycles / HALF_SECOND) & 1);
}
