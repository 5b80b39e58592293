// Start-up, the menu with its selection loop, and the two ways a run ends.
#pragma once

#include <stddef.h>

// The line the user typed last, NUL-terminated; kept for the whole run
// because finish looks at it again.
constexpr size_t selection_size = 128;
extern char selection[selection_size];

// Gives back the memory above the program's stack and keeps the
// environment's segment. Called first, once.
void start_up();

// Draws the menu and prompts until the entry is 0, 1, 2 or 3, then hands
// over to its flow.
[[noreturn]] void run_menu();

// Reads one keyboard line through DOS into `buffer` (selection_size bytes)
// as a NUL-terminated string, and moves the cursor off the prompt line.
void read_line(char* buffer);

// The closing line, then the end of the run with return code 0.
[[noreturn]] void finish();

// Clears the screen, shows `message`, and ends the run with return code 0.
[[noreturn]] void abort_reload(const char* message);
