// The command tail a DOS test program was started with.
#pragma once

#include <stddef.h>

// The tail as text: leading and trailing blanks dropped, ended at the CR
// (at most 127 characters: the whole tail area fits).
const char* command_tail_text();

// Copies the next blank-separated word of *text into `word` (`capacity`
// bytes, NUL included) and moves *text past it; false when there is none or
// it does not fit.
bool next_word(const char** text, char* word, size_t capacity);
