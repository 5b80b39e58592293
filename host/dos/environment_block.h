// The DOS environment the program sees (environment_block.cpp): entries
// "NAME=value" in a block of the arena, as DOS builds it.
#pragma once

#include <string>
#include <vector>

// The program's environment made from the host's: PATH with each element as
// a DOS path ("/usr/bin" becomes "C:\USR\BIN", ";" between elements, empty
// elements dropped), COMSPEC naming the stand-in interpreter unless the host
// sets one, every other plain entry as it is.
std::vector<std::string> host_environment_from(char** host_environment);

// One host PATH element as a DOS path, or "" when it has none (it is empty,
// or holds a character DOS cannot take in a path).
std::string host_path_element_to_dos(const std::string& element);

// The block's bytes: each entry with its NUL, the empty entry, then the word
// count 1 and the program's path, as DOS 3 and later add them.
std::string host_environment_block();
