// Finding files by pattern: DOS find first / find next with two additions.
// A pattern ending in a backslash lists that directory, and a pattern whose
// last component has no wildcard and matches no file is retried as a
// directory (pattern + "\*.*"). Each match comes back as a complete path.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "dos/layouts.h"

constexpr size_t result_path_size = 64;
// An 8.3 name: eight characters, the dot and three.
constexpr size_t found_name_length = 12;

// The one search state of the program, shared by every search.
struct SearchState {
    // The directory part followed by the name last found; before the first
    // match, the pattern with what the search appended.
    char result_path[result_path_size];
    // Where the file-name part starts in the result path.
    uint8_t name_position;
    // The current match lies inside a directory that the pattern named
    // without a trailing backslash (the pattern matched no file itself).
    bool from_directory_retry;
    // DOS's record, the transfer address while this search runs.
    FindRecord find_record;
};

extern SearchState search_state;

// Starts a search; when found, the result path is the first match's path.
// Not found also for a pattern too long for the result path.
bool find_first_file(const char* pattern);

// Continues the search that find_first_file started.
bool find_next_file();
