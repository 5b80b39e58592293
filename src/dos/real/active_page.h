// The page teletype output writes on: the active page, read at the first
// output after each point where it may have changed (a mode set, a program's
// run), not before every character.
#pragma once

#include <stdint.h>

// BX of teletype output: the page in BH, the colour in BL; 0 while unread
// (the colour is never 0).
extern uint16_t teletype_page_and_colour;

[[gnu::always_inline]] inline void forget_active_page() {
    teletype_page_and_colour = 0;
}
