// The screen model as plain text (screen_text.h).
#include "screen_text.h"

#include <errno.h>
#include <unistd.h>

namespace {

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
        if (end > 0) {
            kept = length;
        }
    }
    return kept;
}

void write_screen_text(int fd) {
    static char text[screen_text_capacity];
    const size_t length = format_screen_text(host_screen(), text);
    size_t written = 0;
    while (written < length) {
        const ssize_t done = write(fd, text + written, length - written);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            return;
        }
        written += static_cast<size_t>(done);
    }
}
