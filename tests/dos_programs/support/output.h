// The output file of a DOS test program: bytes are gathered in a buffer and
// written out when it fills and at close.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Opens `path` for writing: truncated, or with `append` positioned at its
// end; created when missing. False when it cannot be opened.
bool output_open(const char* path, bool append);
void output_bytes(const char* data, size_t count);
void output_text(const char* text);
// `digits` upper-case hexadecimal digits of `value`.
void output_hex(uint32_t value, int digits);
// One byte in the escaped form of the logs: "!" to "~" as themselves except
// "%", every other byte as "%" and two upper-case hexadecimal digits.
void output_escaped(uint8_t byte);
void output_escaped_text(const char* text);
// CR LF.
void output_line_end();
// Writes what is left and closes the file; false when any write or the
// close failed or stored fewer bytes than asked.
bool output_close();
