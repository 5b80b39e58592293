// What the program does first (start_up.cpp).
#pragma once

// Gives back the memory above the program's stack and keeps the
// environment's segment. Called first, once.
void start_up();
