// The screen model shown in a terminal with VT100 sequences: only what
// changed is redrawn (at most every few milliseconds while output streams),
// all of it again after a stop, a child or a resize; and in a terminal
// smaller than the menu needs, a few lines that say so in its place.
#pragma once

// The least terminal the menu fits in: every row it writes (the 25th row of
// the screen stays blank unless output scrolls the screen) and 80 columns.
constexpr int display_least_rows = 24;
constexpr int display_least_columns = 80;

// Where the display is written; what it showed is forgotten.
void display_set_output(int fd);
// The display on: the first refresh clears the terminal and draws it all.
void display_start();
// Brings the terminal up to date with the model now.
void display_refresh();
// The model changed: the terminal follows when a refresh is due.
void display_changed();
// The terminal was resized: its size is measured again at the next
// refresh, which draws it all. Async-signal-safe.
void display_size_changed();
// The next refresh draws it all (the terminal may show something else
// now). Async-signal-safe.
void display_repaint();
// The terminal is smaller than the menu needs (as last measured).
bool display_too_small();
// Clears the terminal, its cursor at the top left, autowrap on (what it
// showed goes to standard output as text instead). Async-signal-safe.
void display_wipe();
// Leaves the terminal as a shell expects it: its cursor where the model's
// cursor is, autowrap on. `end`: the display is off from then on;
// otherwise the next refresh draws it all again. Async-signal-safe.
void display_leave(bool end);
