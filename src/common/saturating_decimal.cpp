// The saturating decimal reader shared by the parsers.
#include "common/saturating_decimal.h"

static bool is_digit(char c) { return c >= '0' && c <= '9'; }

int saturating_decimal_read(const char* text, int32_t* value, const char** end) {
    const char* p = text;
    while (text_is_blank(*p)) p++;
    bool negative = *p == '-';
    if (*p == '+' || *p == '-') p++;
    if (!is_digit(*p)) {
        *value = 0;
        if (end) *end = text;
        return 0;
    }
    // The magnitude stops growing once past the largest one that fits, so
    // that any run of digits stays within int64.
    const int64_t magnitude_limit = negative ? -(int64_t)INT32_MIN : INT32_MAX;
    int64_t magnitude = 0;
    for (; is_digit(*p); p++) {
        if (magnitude <= magnitude_limit) magnitude = magnitude * 10 + (*p - '0');
    }
    if (magnitude > magnitude_limit) magnitude = magnitude_limit;
    *value = (int32_t)(negative ? -magnitude : magnitude);
    if (end) *end = p;
    return 1;
}
