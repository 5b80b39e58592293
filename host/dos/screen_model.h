// The host's 80 x 25 text screen model (controls.h shows it to tests): what
// the BIOS video services and DOS character output write into.
#pragma once

#include <stdint.h>

// BIOS teletype into the model: bell, backspace, LF, CR, wrap and scroll.
void host_screen_teletype(uint8_t character);
// DOS character output (02h and writes to standard output): the same
// teletype path, so the model shows all output in order.
void host_screen_write_dos(uint8_t character);
// The cursor on page 0, the only page modelled (always the active one).
void host_screen_set_cursor(uint8_t row, uint8_t column);
// A new video mode: the screen blank (kept when bit 7 is set), page 0
// active, the cursor at the top.
void host_screen_set_mode(uint8_t mode);
