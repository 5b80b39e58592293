// Decimal readers and writer for cursor positions and escape codes. They
// wrap instead of failing. The writer divides in 32 bits, which the i386
// does itself; nothing here needs a library (64-bit division would).
#pragma once

#include <stdint.h>

// Reads decimal digits at *position into 16 bits, wrapping; leaves
// *position at the first non-digit.
uint16_t parse_small(const char** position);

// An optional "-" or "+", then decimal digits into 32 bits, wrapping; "-"
// negates. No blanks are skipped; text without digits gives 0.
int32_t parse_long(const char* text);

// Longest text format_long writes: sign, ten digits, NUL.
constexpr int long_text_size = 12;

// Writes `value` in decimal with a leading "-" when negative, then a NUL;
// returns the position of that NUL. `out` needs long_text_size bytes.
char* format_long(int32_t value, char* out);

bool is_decimal_digit(char character);
