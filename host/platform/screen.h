// The host's 80 x 25 text screen: the model that the BIOS video services and
// DOS character output write into, and its display in the terminal.
#pragma once

#include <stdint.h>

// BIOS teletype into the model: bell, backspace, LF, CR, wrap and scroll.
void host_screen_teletype(uint8_t character);
// DOS character output (02h and writes to standard output): the same
// teletype path, so the model shows all output in order.
void host_screen_write_dos(uint8_t character);
// Brings the terminal up to date with the model (a no-op when display is
// off). Output alone updates the display at most every few milliseconds;
// waiting for a key and the end of the run refresh it, and so should a
// caller that is about to wait for something else (a child process).
void host_screen_refresh();
