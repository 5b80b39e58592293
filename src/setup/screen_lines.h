// Full screens of text lines: the menu and the ready messages.
#pragma once

// One line of a screen: its 1-based row as decimal text, and its text.
struct ScreenLine {
    const char* row;
    const char* text;
};

// Clears the screen and writes each line at its row, column 5, followed by
// the line end.
void show_lines(const ScreenLine* lines, int count);
