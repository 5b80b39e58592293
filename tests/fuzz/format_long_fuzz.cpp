// format_long of any 32-bit value: the C library's decimal form, within its
// twelve bytes, ending at the position it returns, and read back unchanged.
#include <stdio.h>
#include <string.h>

#include "console/decimal.h"
#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size != sizeof(int32_t)) {
        return 0;
    }
    int32_t value;
    memcpy(&value, data, sizeof value);
    // Exactly long_text_size bytes, so that one more is an overflow.
    OwnedText out(std::string(long_text_size - 1, '#'));
    const char* end = format_long(value, out.block());

    const std::string text = bounded_string(out.block(), long_text_size, "NUL within 12 bytes");
    FUZZ_CHECK(end == out.block() + text.size());
    char expected[long_text_size + 4];
    snprintf(expected, sizeof expected, "%d", value);
    FUZZ_CHECK(text == expected);
    FUZZ_CHECK(parse_long(out.block()) == value);
    return 0;
}
