// The screen model as plain text (screen_text.h).
#include "host/terminal/screen_text.h"

#include "host/file_safety/write_all.h"

namespace {

// Judged by the glyph, not the code: whatever the code page shows as a space is trimmed.
bool blank(uint8_t character) {
    return code_page_glyph(character) == ' ';
}

}  // namespace

size_t format_screen_text(const ScreenModel& screen, char* out) {
    size_t length = 0;
    size_t kept = 0;  // the length up to the last row with text
    for (const auto& row : screen.cells) {
        int end = screen_columns;
        while (end > 0 && blank(row[end - 1])) {
            --end;
        }
        for (int column = 0; column < end; ++column) {
            length += glyph_utf8(row[column], out + length);
        }
        out[length++] = '\n';
        // An empty row's line feed counts only once a later row has text: "A", "", "B", "" gives 5
        // bytes, a blank screen 0.
        if (end > 0) {
            kept = length;
        }
    }
    return kept;
}

void write_screen_text(int fd) {
    // Static, so it takes no room on a signal handler's stack; calls share it.
    static char text[screen_text_capacity];
    const size_t length = format_screen_text(host_screen(), text);
    write_all(fd, text, length);
}
