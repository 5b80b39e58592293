// The last resort of the launcher: the command interpreter named by COMSPEC,
// started with a "/C" tail.
#pragma once

#include <stdint.h>

// Room for any path DOS takes for load and execute (128 bytes with its NUL).
constexpr uint16_t interpreter_path_size = 128;
extern char interpreter_path[interpreter_path_size];

// Starts the interpreter with `text` ("/C" and a command line, NUL-ended) as
// its tail, FCB 1 and FCB 2 as last filled, and records the return code.
// The byte in front of `text` receives the tail's length. Nothing starts
// when COMSPEC is missing, or when its path or the tail does not fit.
void launch_interpreter(char* text);
