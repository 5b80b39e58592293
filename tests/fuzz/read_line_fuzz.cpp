// read_line with any keyboard bytes, line after line until the input ends
// (which ends the run as Ctrl-C would): each line is NUL-terminated within
// the 128-byte selection buffer, holds no CR, and a line of plain
// characters comes back as typed, cut to 127; the cursor stays on screen.
#include <setjmp.h>
#include <string.h>

#include "host/dos/controls.h"
#include "setup/menu.h"
#include "setup/read_line.h"
#include "support/fuzz_support.h"

namespace {

jmp_buf input_ended;

void leave_run(uint8_t) {
    longjmp(input_ended, 1);
}

// The first line when it is typed with plain characters only (no editing
// keys, no control characters), or nothing.
bool plain_first_line(const std::string& keys, std::string* line) {
    const size_t end = keys.find_first_of("\r\n");
    if (end == std::string::npos) {
        return false;
    }
    for (size_t i = 0; i < end; ++i) {
        const unsigned char c = static_cast<unsigned char>(keys[i]);
        if (c < 0x20 || c == 0x7F) {
            return false;
        }
    }
    *line = keys.substr(0, std::min<size_t>(end, selection_size - 1));
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_platform_once();
    host_set_terminate_hook(leave_run);
    const std::string keys(reinterpret_cast<const char*>(data), size);
    host_set_keyboard_input(keys);
    host_reset_screen();
    // Exactly the selection buffer's size, so that one byte more is caught.
    static std::unique_ptr<char[]> buffer;
    buffer.reset(new char[selection_size]);
    static int lines;
    lines = 0;
    if (setjmp(input_ended) == 0) {
        for (;;) {
            read_line(buffer.get());
            const std::string line =
                bounded_string(buffer.get(), selection_size, "line within 128 bytes");
            FUZZ_CHECK(line.find('\r') == std::string::npos);
            std::string expected;
            if (lines == 0 && plain_first_line(keys, &expected)) {
                FUZZ_CHECK(line == expected);
            }
            FUZZ_CHECK(host_screen().cursor_row < screen_rows);
            FUZZ_CHECK(host_screen().cursor_column < screen_columns);
            ++lines;
        }
    }
    FUZZ_CHECK(host_screen().cursor_row < screen_rows);
    FUZZ_CHECK(host_screen().cursor_column < screen_columns);
    return 0;
}
