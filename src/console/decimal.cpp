// Decimal text read and written without division, for cursor positions.
#include "console/decimal.h"

namespace {

constexpr uint32_t powers_of_ten[] = {
    1000000000, 100000000, 10000000, 1000000, 100000, 10000, 1000, 100, 10, 1,
};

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
        left = 0 - left;
    }
    bool started = false;
    for (const uint32_t power : powers_of_ten) {
        char digit = '0';
        while (left >= power) {
            left -= power;
            ++digit;
        }
        // Leading zeros are skipped; the units digit is always written.
        if (started || digit != '0' || power == 1) {
            *out++ = digit;
            started = true;
        }
    }
    *out = 0;
    return out;
}
