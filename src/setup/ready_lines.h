// The message that a form is ready, on a cleared screen.
#pragma once

struct ReadyLine {
    const char* row;
    const char* text;
};

// Clears the screen and writes each line at its row, column 5.
void show_ready_lines(const ReadyLine* lines, int count);
