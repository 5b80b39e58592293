// Running a command as the DOS command line would: a program of that name
// in the current directory, then in each directory of PATH, and otherwise
// the command interpreter with "/C".
#pragma once

#include <stdint.h>

constexpr uint16_t candidate_path_size = 64;
extern char candidate_path[candidate_path_size];

// Runs `name` with `tail`: the argument text, a CR, then a NUL, in a buffer
// with one free byte in front of it for the length. The tail is prepared in
// place: trailing blanks become CRs. "X:" selects drive X instead. A tail
// of more than 126 characters is refused: nothing starts.
void run_command(const char* name, char* tail);

// Launches one candidate path (in a buffer of candidate_path_size bytes)
// with the tail of the command being run; a name without a suffix is tried
// with ".com", then ".exe", and one with ".BAT" is never started.
bool try_launch(char* candidate);
