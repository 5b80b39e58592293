// The decimal readers and writer.
#include "console/decimal.h"

#include <gtest/gtest.h>
#include <stdint.h>

#include <string>

namespace {

// The value wraps at 65536 while the position still passes every digit: "65537H" gives 1 and stops
// at offset 5. Without a leading digit the result is 0 and the position stays put.
TEST(ParseSmall, ReadsDigitsInSixteenBits) {
    struct Case {
        const char* text;
        uint16_t value;
        int stop;  // offset of the first character not read
    };
    const Case cases[] = {
        {"", 0, 0},          {"x1", 0, 0},    {"7", 7, 1},      {"0042;", 42, 4},
        {"65535", 65535, 5}, {"65536", 0, 5}, {"65537H", 1, 5}, {"4294967298J", 2, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const char* position = c.text;
        EXPECT_EQ(parse_small(&position), c.value);
        EXPECT_EQ(position - c.text, c.stop);
    }
}

// At most one sign is read, and blanks are not skipped. The value wraps at 2 to the power 32, so
// 4294967301 gives 5, and 2147483648 comes out as INT32_MIN.
TEST(ParseLong, ReadsSignAndDigitsInThirtyTwoBits) {
    struct Case {
        const char* text;
        int32_t value;
    };
    const Case cases[] = {
        {"", 0},
        {"-", 0},
        {"x5", 0},
        {" 5", 0},
        {"--5", 0},
        {"+-5", 0},
        {"+4", 4},
        {"-45", -45},
        {"12ab34", 12},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MIN},
        {"-2147483648", INT32_MIN},
        {"4294967301", 5},
        {"-4294967297", -1},
        {"99999999999999999999", static_cast<int32_t>(1661992959)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_long(c.text), c.value);
    }
}

TEST(FormatLong, WritesDecimalAndReturnsItsEnd) {
    struct Case {
        int32_t value;
        const char* text;
    };
    // INT32_MIN has no positive counterpart in 32 bits, so negating it first would overflow. The
    // zeros inside 1000000001 must be kept.
    const Case cases[] = {
        {0, "0"},
        {7, "7"},
        {10, "10"},
        {-45, "-45"},
        {1000000000, "1000000000"},
        {1000000001, "1000000001"},
        {INT32_MAX, "2147483647"},
        {INT32_MIN, "-2147483648"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char out[long_text_size + 1];
        // A guard byte just past the promised size shows an overrun; the longest text,
        // -2147483648, takes 12 bytes with its NUL.
        out[long_text_size] = '#';
        char* end = format_long(c.value, out);
        EXPECT_STREQ(out, c.text);
        // The returned end is the NUL itself, not the byte after it as with text_copy.
        EXPECT_EQ(end - out, static_cast<long>(std::string(c.text).size()));
        EXPECT_EQ(out[long_text_size], '#');
    }
}

}  // namespace
