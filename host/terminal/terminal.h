// The terminal front end of `make run` (host/terminal/): the host DOS's screen
// model shown with VT100 sequences, the keys typed read in raw mode, and the
// terminal put back as it was on every way out.
#pragma once

// Makes the terminal the host DOS's front end (host_set_front_end) and shows
// the screen model in it when `on`. Keys typed on a terminal on standard
// input are read in raw mode either way.
void host_set_terminal_display(bool on);
// Where the display is written (standard output unless a test says).
void host_terminal_set_output(int fd);
// Puts the terminal back as it was: line mode, echo, autowrap, and the
// terminal's cursor where the model's cursor is; the display is off from
// then on. Safe to call more than once, and from a signal handler.
void host_terminal_restore();
