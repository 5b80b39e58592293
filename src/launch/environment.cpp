// Variables of the kept environment, read one character at a time.
#include "launch/environment.h"

#include "common/process.h"
#include "common/text.h"
#include "dos/dos.h"

// Reads go through environment_char, whose NUL at the limit stops the scans of find_env_var and
// environment_span even where the block lacks its closing NUL. A lookup yields an offset,
// environment_span measures the text from there, and environment_copy brings it into near memory.
char environment_char(uint16_t offset) {
    if (offset >= environment_limit) {
        return character_nul;
    }
    return static_cast<char>(far_read_byte(environment_segment(), offset));
}

EnvValue find_env_var(const char* name) {
    uint16_t entry = 0;
    for (;;) {
        uint16_t at = entry;
        const char* wanted = name;
        char have;
        // Matching characters, up to the first difference or the entry's NUL.
        while ((have = upcase(environment_char(at))) != character_nul && have == upcase(*wanted)) {
            ++at;
            ++wanted;
        }
        if (have == character_nul) {
            // The closing empty entry, or a malformed entry without "=".
            return {false, at};
        }
        // The "=" must come just where the wanted name runs out. "PATH" passes over "PATHEXT=" and
        // "PAT=", and for "PATH=C:\" at offset 0 it gives 5.
        if (have == '=' && *wanted == character_nul) {
            return {true, static_cast<uint16_t>(at + 1)};
        }
        while (environment_char(at) != character_nul) {
            ++at;
        }
        entry = static_cast<uint16_t>(at + 1);
    }
}

namespace {

bool is_stop(char character, const char* stops) {
    for (; *stops != character_nul; ++stops) {
        if (*stops == character) {
            return true;
        }
    }
    return false;
}

}  // namespace

// With ";" as the stop, "C:\DOS;D:\" gives 6. An offset already at a stop or a NUL gives 0.
uint16_t environment_span(uint16_t offset, const char* stops) {
    uint16_t length = 0;
    char character;
    while ((character = environment_char(static_cast<uint16_t>(offset + length))) !=
               character_nul &&
           !is_stop(character, stops)) {
        ++length;
    }
    return length;
}

void environment_copy(uint16_t offset, uint16_t length, char* destination) {
    for (uint16_t i = 0; i < length; ++i) {
        destination[i] = environment_char(static_cast<uint16_t>(offset + i));
    }
    destination[length] = character_nul;
}
