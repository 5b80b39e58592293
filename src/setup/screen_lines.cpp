// A screen of text lines, each at its row.
#include "setup/screen_lines.h"

#include "common/text.h"
#include "console/cursor.h"
#include "console/writer.h"

void show_lines(const ScreenLine* lines, int count) {
    put_text(clear_screen);
    for (int index = 0; index < count; ++index) {
        place_cursor(lines[index].row, "5");
        put_text(lines[index].text);
        put_text(line_end);
    }
}
