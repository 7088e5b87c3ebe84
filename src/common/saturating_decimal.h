// One reader for the decimal numbers of every text the program parses (the
// command line, scripted input, VK_RTC): blanks, an optional sign and digits,
// as strtol or scanf's %d read them, but saturating at the int32 limits where
// those overflow into undefined or library-specific results.
#pragma once

#include <cstdint>

// The blanks that strtol and scanf skip in the C locale.
inline bool text_is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Reads the number at the start of text. Returns 1 when at least one digit
// was read, leaving *end just past the last digit; otherwise returns 0 with
// *value = 0 and *end = text. A value beyond int32 becomes INT32_MAX or
// INT32_MIN, however many digits it has. end may be null.
int saturating_decimal_read(const char* text, int32_t* value, const char** end);
