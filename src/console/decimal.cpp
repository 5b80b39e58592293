// Decimal text read and written, for cursor positions.
#include "console/decimal.h"

#include "common/text.h"

namespace {

// Turns decimal text into integers and back, one digit at a time. The readers stop at the first
// non-digit; the arithmetic is unsigned where a 32-bit value may wrap, since signed overflow is
// undefined.
int digit_value(char character) {
    return character - '0';
}

}  // namespace

bool is_decimal_digit(char character) {
    return character >= '0' && character <= '9';
}

uint16_t parse_small(const char** position) {
    uint16_t value = 0;
    while (is_decimal_digit(**position)) {
        value = static_cast<uint16_t>(value * 10 + digit_value(*(*position)++));
    }
    return value;
}

int32_t parse_long(const char* text) {
    const bool negative = *text == '-';
    if (negative || *text == '+') {
        ++text;
    }
    uint32_t value = 0;
    while (is_decimal_digit(*text)) {
        value = value * 10 + static_cast<uint32_t>(digit_value(*text++));
    }
    return static_cast<int32_t>(negative ? 0 - value : value);
}

char* format_long(int32_t value, char* out) {
    uint32_t left = static_cast<uint32_t>(value);
    if (value < 0) {
        *out++ = '-';
        // Negated unsigned, because 2147483648, the magnitude of the lowest int32_t, has no signed
        // form.
        left = 0 - left;
    }
    // The digits come from the units up: written backwards, then copied.
    char digits[long_text_size];
    char* digit = digits + long_text_size - 1;
    *digit = character_nul;
    // The body runs before the test, so 0 still gives one digit.
    do {
        *--digit = static_cast<char>('0' + left % 10);
        left /= 10;
    } while (left != 0);
    // text_copy returns the position past the NUL; one back lets place_cursor overwrite it.
    return text_copy(digit, out) - 1;
}
