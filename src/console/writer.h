// The console writer: all screen text of the program goes through put_text.
// In Bios mode it carries out the clear-screen and cursor-position sequences
// itself through BIOS video, so no console driver is needed.
#pragma once

#include <stdint.h>

// Any value other than Bios selects Dos.
enum class OutputMode : uint8_t {
    Bios = 1,
    Dos = 2,
};

// Writes a NUL-terminated string. In both modes "\\" and decimal digits
// write the character of that code, and in Dos mode "\#" writes ESC. In
// Bios mode ESC "[" or "\#[" begins a control sequence: "2J" clears the
// screen, "row;columnH" places the cursor (1-based), anything else is dropped.
void put_text(const char* text);

void set_output_mode(OutputMode mode);
// One save slot, not a stack.
void save_output_mode();
void restore_output_mode();

// ESC "[2J": clears the screen and puts the cursor at the top left, by
// setting the video mode again (a 40-column text mode becomes its 80-column
// twin).
extern const char clear_screen[];
