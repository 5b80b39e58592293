// A seam with one service the core calls (02h) and one it never calls.
#pragma once

#include "dos/layouts.h"

// 02h: one character to standard output.
void dos_put_char(char character);

// 0Bh: keyboard status; nothing in the core asks for it.
uint8_t dos_keyboard_status();
