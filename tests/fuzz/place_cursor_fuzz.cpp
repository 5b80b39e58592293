// place_cursor with any row and column text: a position on the screen puts
// the cursor exactly there and writes nothing. The cursor leaves the 80 x 25
// screen only where the numbers ask for a position off it (the BIOS takes
// any position; the writer passes the low eight bits of each, less one), and
// then nothing is written.
#include <string.h>

#include "console/cursor.h"
#include "console/decimal.h"
#include "console/writer.h"
#include "dos/dos.h"
#include "host/dos/controls.h"
#include "support/fuzz_support.h"

namespace {

constexpr uint8_t start_row = 3;
constexpr uint8_t start_column = 7;

bool screen_blank() {
    for (int row = 0; row < screen_rows; ++row) {
        if (host_screen_row(row) != std::string(screen_columns, ' ')) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_platform_once();
    const std::vector<std::string> parts = split_input(data, size, 2);
    const OwnedText row(parts[0]);
    const OwnedText column(parts[1]);
    host_reset_screen();
    bios_set_cursor(start_row, start_column);
    set_output_mode(OutputMode::Bios);

    place_cursor(row.text(), column.text());

    const ScreenModel& screen = host_screen();
    const int32_t row_value = parse_long(row.text());
    const int32_t column_value = parse_long(column.text());
    if (screen.cursor_row >= screen_rows || screen.cursor_column >= screen_columns) {
        FUZZ_CHECK(row_value >= 0 && column_value >= 0);
        FUZZ_CHECK(screen.cursor_row == static_cast<uint8_t>(row_value - 1));
        FUZZ_CHECK(screen.cursor_column == static_cast<uint8_t>(column_value - 1));
        FUZZ_CHECK(screen_blank());
    }
    if (row_value >= 1 && row_value <= screen_rows && column_value >= 1 &&
        column_value <= screen_columns) {
        FUZZ_CHECK(screen.cursor_row == row_value - 1);
        FUZZ_CHECK(screen.cursor_column == column_value - 1);
        FUZZ_CHECK(screen_blank());
    }
    return 0;
}
