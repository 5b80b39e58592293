// String helpers over NUL-terminated 8-bit text. Letter case is folded for
// a to z only; tails and keyboard lines may also end at CR.
#pragma once

#include <stddef.h>
#include <stdint.h>

constexpr char character_nul = 0;
constexpr char character_bell = 7;
constexpr char character_backspace = 8;
constexpr char character_line_feed = 10;
constexpr char character_carriage_return = 13;
constexpr char character_escape = 27;

// The line end the program writes after every line: LF, then CR.
extern const char line_end[];

// Copies `source` with its NUL into `destination`; returns the position after
// the NUL, where a caller may go on writing.
char* text_copy(const char* source, char* destination);

// Copies `source` with its NUL over the NUL that ends `destination`.
void text_append(const char* source, char* destination);

// Equal when both strings have the same characters, a to z folded to upper
// case, and end together.
bool text_equal_nocase(const char* a, const char* b);

// The character at *position, a to z in upper case; advances *position.
char upcase_next(const char** position);

// Characters before the first CR or NUL.
size_t count_to_cr(const char* text);

// a to z in upper case, every other character unchanged.
char upcase(char character);

// Characters before the NUL.
size_t text_length(const char* text);

// Bounded forms for fixed buffers: each writes only when the whole result,
// NUL included, fits in `capacity` bytes, and reports whether it did.
bool text_copy_bounded(const char* source, char* destination, size_t capacity);
bool text_append_bounded(const char* source, char* destination, size_t capacity);
// Appends each string of `pieces`, a list ended by nullptr, as
// text_append_bounded does; stops with false at the first that does not fit.
bool text_append_each(const char* const* pieces, char* destination, size_t capacity);
