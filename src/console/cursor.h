// Cursor placement from decimal text.
#pragma once

// Moves the cursor to the 1-based row and column given as decimal text, by
// writing the cursor-position sequence through put_text. The numbers are
// normalised on the way ("05" and "+5" become 5, anything after the first
// non-digit is ignored). Numbers too long for the sequence buffer are
// refused: nothing is written.
void place_cursor(const char* row_text, const char* column_text);
