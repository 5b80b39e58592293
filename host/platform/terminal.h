// The terminal the host platform runs in: the screen model shown with VT100
// sequences, the keyboard in raw mode, and the terminal put back as it was
// on every way out.
#pragma once

// The screen model changed: the display follows (at most every few
// milliseconds; a forced refresh catches up).
void host_terminal_changed();
// Brings the display up to date with the model now.
void host_terminal_refresh();
// Puts the terminal back as it was: line mode, echo, autowrap, and the
// terminal's cursor where the model's cursor is. Safe to call more than
// once, and from a signal handler.
void host_terminal_restore();
// Raw keyboard on standard input when it is a terminal: no line mode, no
// echo, no signal keys (Ctrl-C arrives as a key), CR left as CR.
void host_terminal_enter_raw();
// Where the display is written (standard output unless a test says).
void host_terminal_set_output(int fd);
