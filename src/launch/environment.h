// Lookup of variables in the environment block that start_up keeps. The
// block lies in another segment, so a value is given as its offset there and
// read one character at a time.
#pragma once

#include "dos/layouts.h"

struct EnvValue {
    bool found;
    // Offset of the value in the environment segment. When not found, the
    // offset of the NUL at which the search stopped, so it reads as "".
    uint16_t offset;
};

// The character at `offset` of the environment; NUL at and past the limit.
char environment_char(uint16_t offset);

// Finds the first entry "NAME=value" whose name equals `name`, a to z folded.
EnvValue find_env_var(const char* name);

// Characters from `offset` up to, not including, the first NUL or any
// character of `stops`.
uint16_t environment_span(uint16_t offset, const char* stops);

// Copies `length` characters from `offset` into `destination` and ends them
// with NUL; the caller has checked that length + 1 bytes fit.
void environment_copy(uint16_t offset, uint16_t length, char* destination);
