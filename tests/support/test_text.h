// Text helpers the tests share: DOS's case folding and the %XX escape in
// which the recording programs and the test drivers write bytes. Header-only,
// so that the fuzz targets and the host recording program use them too.
#pragma once

#include <string>

// a to z folded to upper case, every other byte unchanged, as DOS folds names.
inline std::string upper_case(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

// "!" to "~" as themselves except "%", every other byte as "%" and two
// upper-case hexadecimal digits.
inline std::string escape_text(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const unsigned char c : bytes) {
        if (c > ' ' && c <= '~' && c != '%') {
            text += static_cast<char>(c);
        } else {
            text += {'%', digits[c >> 4], digits[c & 0xF]};
        }
    }
    return text;
}
