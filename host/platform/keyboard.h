// The host's keyboard, seen from the platform's start-up.
#pragma once

// Keys come from standard input again (the terminal, or a pipe or file),
// with no line half read.
void host_keyboard_from_standard_input();
