// The ends of a run: the closing line, or a message on a cleared screen.
#include "setup/ending.h"
#include "common/text.h"
#include "console/cursor.h"
#include "console/writer.h"
#include "dos/dos.h"
#include "setup/menu.h"

void finish() {
    place_cursor("20", "5");
    // After entry 0 the closing line stands alone at the top.
    if (text_equal_nocase(selection, "0")) {
        put_text(clear_screen);
    }
    put_text("Type  kep  followed by the ENTER key to execute program.");
    put_text(line_end);
    dos_terminate(0);
}

void end_with_message(const char* message) {
    put_text(clear_screen);
    place_cursor("10", "10");
    put_text(message);
    put_text(line_end);
    dos_terminate(0);
}
