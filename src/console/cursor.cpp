// Cursor placement from decimal text, through the console writer.
#include "console/cursor.h"

#include "common/text.h"
#include "console/decimal.h"
#include "console/writer.h"

namespace {

// ESC "[", then row ";" column "H" and NUL; ESC "[" stay from the start.
constexpr int sequence_size = 14;
constexpr int prefix_size = 2;
char cursor_sequence[sequence_size] = {character_escape, '['};

}  // namespace

void place_cursor(const char* row_text, const char* column_text) {
    // Row and column are formatted in a scratch area first: two numbers of
    // eleven characters would not fit the buffer together.
    char numbers[2 * long_text_size + 1];
    char* end = format_long(parse_long(row_text), numbers);
    *end++ = ';';
    end = format_long(parse_long(column_text), end);
    *end++ = 'H';
    *end = character_nul;
    if (!text_copy_bounded(numbers, cursor_sequence + prefix_size, sequence_size - prefix_size)) {
        return;
    }
    put_text(cursor_sequence);
}
