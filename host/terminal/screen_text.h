// The screen model as plain text, for standard output when it is not a
// terminal: written when the run ends, so that `certmenu < keys > log`
// records what a user would have seen.
#pragma once

#include <stddef.h>

#include "host/dos/controls.h"
#include "host/terminal/code_page.h"

// Room for the longest text: every cell a 3-byte glyph, a line feed a row.
constexpr size_t screen_text_capacity = screen_rows * (screen_columns * glyph_utf8_longest + 1);

// Writes the screen's rows to `out` (screen_text_capacity bytes): each in
// UTF-8 through the code page, without its trailing blanks, with a line
// feed; the trailing empty rows left out. Returns the length. No library
// call, so that a signal handler may use it.
size_t format_screen_text(const ScreenModel& screen, char* out);

// Writes the screen model's text to `fd`; async-signal-safe.
void write_screen_text(int fd);
