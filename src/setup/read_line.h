// One line typed at the keyboard (read_line.cpp).
#pragma once

// Reads one keyboard line through DOS into `buffer` (selection_size bytes,
// setup/menu.h) as a NUL-terminated string, and moves the cursor off the
// prompt line.
void read_line(char* buffer);
