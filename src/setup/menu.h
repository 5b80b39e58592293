// The menu with its selection loop (menu.cpp), and the line it read last.
#pragma once

#include <stddef.h>

// The line the user typed last, NUL-terminated; kept for the whole run
// because finish looks at it again.
constexpr size_t selection_size = 128;
extern char selection[selection_size];

// Whether `line` is an entry the menu acts on: 0, 1, 2 or 3 alone.
bool is_menu_entry(const char* line);

// Draws the menu and prompts until the entry is 0, 1, 2 or 3, then hands
// over to its flow.
[[noreturn]] void run_menu();
