// parse_long over any text: one optional sign, digits modulo 2^32, and the
// value survives format_long and parse_long again.
#include <stdio.h>
#include <string.h>

#include "console/decimal.h"
#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const OwnedText text(split_input(data, size, 1)[0]);
    const int32_t value = parse_long(text.text());

    const char* at = text.text();
    const bool negative = *at == '-';
    if (*at == '-' || *at == '+') {
        ++at;
    }
    // Unsigned arithmetic wraps modulo 2^32 with a defined result, so "4294967297" gives 1;
    // overflow of a signed sum would be undefined.
    uint32_t expected = 0;
    for (; *at >= '0' && *at <= '9'; ++at) {
        expected = expected * 10u + static_cast<uint32_t>(*at - '0');
    }
    if (negative) {
        // For "-1" this gives 0xFFFFFFFF, the same bits that the cast below yields for -1.
        expected = 0u - expected;
    }
    FUZZ_CHECK(static_cast<uint32_t>(value) == expected);

    // The filler and its NUL make a block of exactly long_text_size bytes.
    OwnedText formatted(std::string(long_text_size - 1, '#'));
    format_long(value, formatted.block());
    FUZZ_CHECK(parse_long(formatted.text()) == value);
    return 0;
}
