// The decimal reader that the command line, the input script and VK_RTC
// share: what it accepts, where it stops, and saturation however many digits.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "common/saturating_decimal.h"

namespace {

struct decimal_case {
    const char* text;
    int found;        // a digit was read
    int32_t value;
    size_t consumed;  // characters up to just past the last digit
};

const decimal_case DECIMAL_CASES[] = {
    {"42", 1, 42, 2},
    {"  \t\n-17x", 1, -17, 7},
    {"+5", 1, 5, 2},
    {"007", 1, 7, 3},
    {"2024-02", 1, 2024, 4},
    {"2147483647", 1, INT32_MAX, 10},
    {"2147483648", 1, INT32_MAX, 10},
    {"-2147483648", 1, INT32_MIN, 11},
    {"-2147483649", 1, INT32_MIN, 11},
    {"99999999999999999999999999999999", 1, INT32_MAX, 32},
    {"-99999999999999999999999999999999", 1, INT32_MIN, 33},
    {"", 0, 0, 0},
    {"abc", 0, 0, 0},
    {"-", 0, 0, 0},
    {"- 5", 0, 0, 0},
    {"  +x", 0, 0, 0},
};

}  // namespace

TEST(SaturatingDecimal, ReadsLikeScanfButSaturates) {
    for (const decimal_case& c : DECIMAL_CASES) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        int32_t value = 12345;
        const char* end = nullptr;
        EXPECT_EQ(saturating_decimal_read(c.text, &value, &end), c.found);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ((size_t)(end - c.text), c.consumed);
    }
}
