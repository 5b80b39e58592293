#include "common/text.h"
#include "console/writer.h"
#include "dos/dos.h"
#include "setup/menu.h"

namespace {

// Cursor placements as place_cursor writes them: ESC "[row;columnH".
constexpr char closing_position[] = "\x1b[20;5H";
constexpr char closing_line[] = "Type  kep  followed by the ENTER key to execute program.\n\r";
constexpr char reload_position[] = "\x1b[2J\x1b[10;10H";

}  // namespace

void finish() {
    put_text(closing_position);
    // After entry 0 the closing line stands alone at the top.
    if (text_equal_nocase(selection, "0")) {
        put_text(clear_screen);
    }
    put_text(closing_line);
    dos_terminate(0);
}

void abort_reload(const char* message) {
    put_text(reload_position);
    put_text(message);
    put_text(line_end);
    dos_terminate(0);
}
