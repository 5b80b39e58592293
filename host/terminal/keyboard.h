// The terminal's keyboard: standard input in raw mode (terminal.cpp sets it
// and puts it back) and the keys read in it (keyboard.cpp).
#pragma once

// Raw keyboard on standard input when it is a terminal: no line mode, no
// echo, no signal keys (Ctrl-C arrives as a key), CR left as CR.
void host_terminal_enter_raw();
// The next key typed, in raw mode; false at the end of the input. The
// sequence a cursor or function key sends comes back as host_key_ignored.
bool host_terminal_read_key(int* key);
