// The PC character set (code page 437) as Unicode, for showing the screen
// model in a terminal.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

// The Unicode code point of the glyph the PC shows for `character`. Control
// codes map to their glyphs too (ESC is an arrow), so none reaches a terminal.
uint16_t code_page_glyph(uint8_t character);

// Writes the glyph of `character` in UTF-8 (1 to 3 bytes) to `out`; returns
// the length. No library call, so that a signal handler may use it.
constexpr size_t glyph_utf8_longest = 3;
size_t glyph_utf8(uint8_t character, char* out);

// Appends the glyph of `character` to `out` in UTF-8.
void append_glyph_utf8(uint8_t character, std::string& out);
