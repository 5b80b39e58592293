// Standard input of a test driver, taken whole and handed out line by line.
// Lines end with CR LF or LF; the line end is not part of the line.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "dos/dos.h"

constexpr size_t input_capacity = 4096;
constexpr uint16_t standard_input = 0;

// Read straight from the file into segment:0, so it starts on a paragraph.
alignas(16) inline char input_text[input_capacity + 1];
inline size_t input_length;
inline size_t input_position;

// Reads all of standard input (a redirected file) in one read; false when
// it fails or fills the whole buffer, which may mean it did not fit.
inline bool input_read_all() {
    const FarPointer address = near_to_far(input_text);
    const uint16_t segment = static_cast<uint16_t>(address.segment + address.offset / 16);
    const DosResult read = dos_read_file(standard_input, segment, input_capacity);
    if (read.failed || read.value >= input_capacity) {
        return false;
    }
    input_length = read.value;
    return true;
}

// The next line, NUL-terminated in place; nullptr at the end of the input.
inline char* input_next_line() {
    if (input_position >= input_length) {
        return nullptr;
    }
    char* const line = input_text + input_position;
    size_t end = input_position;
    while (end < input_length && input_text[end] != '\n') {
        ++end;
    }
    input_position = end + 1;
    if (input_text + end > line && input_text[end - 1] == '\r') {
        --end;
    }
    input_text[end] = 0;
    return line;
}
