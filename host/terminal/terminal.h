// The terminal front end of a run by hand (host/terminal/): the host DOS's
// screen model shown with VT100 sequences, the keys typed read in raw mode,
// the terminal handed to a child as it was, and put back on every way out.
#pragma once

// The front end of host/main.cpp, chosen by what standard output and input
// are. Standard output a terminal: the screen is shown there. Otherwise
// the screen is shown on the terminal of standard input when there is one
// (`certmenu | tee log`), and the last screen is written to standard output
// as plain text when the run ends, whichever way it ends.
void host_set_terminal_front_end();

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
