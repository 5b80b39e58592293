// place_cursor: the sequence it writes, and its effect in Bios mode.
#include "console/cursor.h"

#include <string>

#include "console/screen_fixture.h"

namespace {

using CursorTest = ScreenTest;

// In Dos mode the sequence reaches the screen as text, so it can be read.
TEST_F(CursorTest, WritesNormalisedSequence) {
    struct Case {
        const char* row;
        const char* column;
        std::string sequence;  // empty: nothing written
    };
    const Case cases[] = {
        {"22", "5", "\x1b[22;5H"},
        {"07", "5", "\x1b[7;5H"},
        {"+4", "05", "\x1b[4;5H"},
        {"5x9", "3 ", "\x1b[5;3H"},
        {"", "x", "\x1b[0;0H"},
        {"-3", "5", "\x1b[-3;5H"},
        {"4294967318", "5", "\x1b[22;5H"},
        // The buffer holds nine characters of row and column together.
        {"12345678", "9", "\x1b[12345678;9H"},
        {"-1234567", "9", "\x1b[-1234567;9H"},
        {"123456789", "1", ""},
        {"-2147483648", "-2147483648", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.row) + ", " + c.column);
        SetUp();
        set_output_mode(OutputMode::Dos);
        place_cursor(c.row, c.column);
        expect_screen(false, {{start_row, start_column, c.sequence}});
    }
}

TEST_F(CursorTest, MovesTheCursorInBiosMode) {
    place_cursor("22", "5");
    expect_cursor(21, 4);
    expect_screen(false, {});
}

TEST_F(CursorTest, NegativeRowIsWrittenAsText) {
    place_cursor("-3", "5");
    expect_screen(false, {{start_row, start_column, "-3;5H"}});
    expect_cursor(start_row, start_column + 5);
}

}  // namespace
