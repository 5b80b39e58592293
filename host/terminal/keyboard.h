// The terminal's keyboard: the keys typed on standard input, read in raw
// mode and decoded into PC keys (key_decoder.h) for the host DOS's line
// input.
#pragma once

// The next key byte typed (an extended key comes as 00h and then its scan
// code); false at the end of the input. While it waits the display follows
// a resize or a continue after a stop. While the terminal is smaller than
// the menu needs, the keys typed are dropped, except Ctrl-C, which ends the
// run as DOS ends it at the prompt.
bool host_terminal_read_key(int* key);
