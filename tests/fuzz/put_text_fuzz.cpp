// put_text into the screen model, in either output mode, from any start
// position: the cursor leaves the 80 x 25 screen only through a cursor
// sequence that asks for a position off it (teletype wraps and scrolls
// within the screen), and the writer reads nothing past the text's NUL.
#include "console/writer.h"
#include "dos/dos.h"
#include "host/dos/controls.h"
#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_platform_once();
    if (size < 3) {
        return 0;
    }
    // Byte 0: the mode; bytes 1 and 2: the start position; then the text.
    const OutputMode mode = (data[0] & 1) != 0 ? OutputMode::Dos : OutputMode::Bios;
    host_reset_screen();
    bios_set_cursor(static_cast<uint8_t>(data[1] % screen_rows),
                    static_cast<uint8_t>(data[2] % screen_columns));
    const OwnedText text(split_input(data + 3, size - 3, 1)[0]);
    const std::string before(text.text());

    set_output_mode(mode);
    put_text(text.text());
    set_output_mode(OutputMode::Bios);

    const ScreenModel& screen = host_screen();
    if (screen.cursor_row >= screen_rows || screen.cursor_column >= screen_columns) {
        FUZZ_CHECK(mode == OutputMode::Bios && before.find('H') != std::string::npos);
    }
    FUZZ_CHECK(screen.active_page == 0);
    FUZZ_CHECK(before == text.text());
    return 0;
}
