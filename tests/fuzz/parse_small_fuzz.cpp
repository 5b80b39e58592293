// parse_small over any text: it stops at the first non-digit, its value is
// the digits' number modulo 65536, and formatting that value reads back.
#include <string.h>

#include "console/decimal.h"
#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const OwnedText text(split_input(data, size, 1)[0]);
    const char* position = text.text();
    const uint16_t value = parse_small(&position);

    size_t digits = 0;
    uint32_t expected = 0;
    while (text.text()[digits] >= '0' && text.text()[digits] <= '9') {
        expected = (expected * 10 + static_cast<uint32_t>(text.text()[digits] - '0')) % 65536;
        ++digits;
    }
    FUZZ_CHECK(position == text.text() + digits);
    FUZZ_CHECK(value == expected);

    OwnedText formatted(std::string(long_text_size - 1, '#'));
    format_long(value, formatted.block());
    const char* again = formatted.text();
    FUZZ_CHECK(parse_small(&again) == value);
    FUZZ_CHECK(*again == '\0');
    return 0;
}
