// The screen model under BIOS teletype, set cursor, set mode and DOS output,
// and its display in a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "dos/dos.h"
#include "host/dos/controls.h"
#include "host/internal_units.h"
#include "host/terminal/terminal.h"

namespace {

// Drives the screen model through the BIOS and DOS output calls and compares it with what a real
// text screen would hold, then checks two ways out of it: plain UTF-8 text and terminal output.
// The calls share one host screen, so a test starts with a reset, directly or through mark_rows,
// before it writes. Writes change the model at once, but the terminal tests see nothing until
// host_screen_refresh is called. Expected rows and columns count from 0, with row 24 and column 79
// the last.
struct Cell {
    int row, column;
    uint8_t character;
};

struct TeletypeCase {
    const char* name;
    int start_row, start_column;
    std::string input;
    int cursor_row, cursor_column;
    std::vector<Cell> cells;  // expected afterwards
    int bells;
};

// Every row starts with a letter of its own ('a' for row 0), so that a
// scroll shows which row went where.
void mark_rows() {
    host_reset_screen();
    // Row 24 gets 'y'. Writing in column 0 leaves the cursor in column 1, so marking the bottom
    // row cannot itself wrap and scroll.
    for (int row = 0; row < screen_rows; ++row) {
        bios_set_cursor(static_cast<uint8_t>(row), 0);
        bios_teletype(static_cast<uint8_t>('a' + row));
    }
}

TEST(Teletype, CarriesOutControlsWrapAndScroll) {
    // Wrapping happens with the glyph that fills column 79, not with the next one: "Z" at 24,79
    // scrolls at once, which moves Z to row 23 and leaves the cursor at 24,0. In the "XY" case Y
    // therefore overwrites the 'e' that marked row 4.
    const TeletypeCase cases[] = {
        {"glyphs", 3, 5, "AB", 3, 7, {{3, 5, 'A'}, {3, 6, 'B'}}, 0},
        {"escape and nul are glyphs",
         3,
         5,
         std::string("\x1b\0", 2),
         3,
         7,
         {{3, 5, 27}, {3, 6, 0}},
         0},
        {"wrap at the last column", 3, 79, "XY", 4, 1, {{3, 79, 'X'}, {4, 0, 'Y'}}, 0},
        {"line feed keeps the column", 3, 4, "\n", 4, 4, {{3, 0, 'd'}, {4, 0, 'e'}}, 0},
        {"line feed at the bottom scrolls",
         24,
         3,
         "\n",
         24,
         3,
         {{0, 0, 'b'}, {23, 0, 'y'}, {24, 0, ' '}},
         0},
        {"wrap at the bottom right scrolls",
         24,
         79,
         "Z",
         24,
         0,
         {{23, 79, 'Z'}, {23, 0, 'y'}, {0, 0, 'b'}},
         0},
        {"carriage return", 7, 10, "\r", 7, 0, {{7, 0, 'h'}}, 0},
        {"backspace moves without erasing", 2, 1, "\b", 2, 0, {{2, 0, 'c'}}, 0},
        {"backspace at column 0 stays", 2, 0, "\b\b", 2, 0, {{2, 0, 'c'}, {1, 79, ' '}}, 0},
        {"bell rings and leaves the screen", 2, 1, "\a\a", 2, 1, {{2, 1, ' '}}, 2},
    };
    for (const TeletypeCase& test : cases) {
        SCOPED_TRACE(test.name);
        mark_rows();
        // Marking leaves the cursor on the bottom row, so the start position has to be set after
        // it.
        bios_set_cursor(static_cast<uint8_t>(test.start_row),
                        static_cast<uint8_t>(test.start_column));
        for (const char c : test.input) {
            bios_teletype(static_cast<uint8_t>(c));
        }
        const ScreenModel& screen = host_screen();
        EXPECT_EQ(screen.cursor_row, test.cursor_row);
        EXPECT_EQ(screen.cursor_column, test.cursor_column);
        // Only the listed cells are compared; a case must name each cell whose change or survival
        // matters to it.
        for (const Cell& cell : test.cells) {
            EXPECT_EQ(screen.cells[cell.row][cell.column], cell.character)
                << "row " << cell.row << " column " << cell.column;
        }
        EXPECT_EQ(screen.bells, test.bells);
    }
}

TEST(VideoMode, SetModeBlanksAndHomes) {
    mark_rows();
    // Moves the cursor away from the origin, so that the homing below is seen to come from the
    // mode call.
    bios_set_cursor(12, 40);
    const uint8_t mode = bios_get_video_mode();
    EXPECT_EQ(mode, 3);
    // Setting the mode that is already active must still blank the screen.
    bios_set_video_mode(mode);
    const ScreenModel& screen = host_screen();
    for (int row = 0; row < screen_rows; ++row) {
        EXPECT_EQ(host_screen_row(row), std::string(screen_columns, ' '));
    }
    EXPECT_EQ(screen.cursor_row, 0);
    EXPECT_EQ(screen.cursor_column, 0);
    EXPECT_EQ(screen.active_page, 0);
    EXPECT_EQ(bios_get_video_mode(), mode);
}

TEST(DosOutput, GoesThroughTheScreenWithTabsExpanded) {
    host_reset_screen();
    for (const char c : std::string("ab\tc\r\n")) {
        dos_put_char(c);
    }
    // The tab starts in column 2 and runs to the next multiple of 8, so six blanks follow "ab" and
    // c lands in column 8.
    EXPECT_EQ(host_screen_row(0).substr(0, 10), "ab      c ");
    EXPECT_EQ(host_screen().cursor_row, 1);
    EXPECT_EQ(host_screen().cursor_column, 0);
}

TEST(CodePage, GlyphsOfThePcCharacterSet) {
    const struct {
        uint8_t code;
        uint16_t glyph;
    } glyphs[] = {{0, 0x20},      {1, 0x263A},    {27, 0x2190},   {'A', 'A'},     {127, 0x2302},
                  {0x80, 0x00C7}, {0xB3, 0x2502}, {0xDB, 0x2588}, {0xE1, 0x00DF}, {0xFF, 0x00A0}};
    for (const auto& entry : glyphs) {
        // The cast makes a failure print the code as a number; a uint8_t would be streamed as a
        // character.
        EXPECT_EQ(code_page_glyph(entry.code), entry.glyph) << int(entry.code);
    }
}

struct TextCase {
    const char* name;
    std::vector<Cell> cells;  // written on a blank screen
    std::string text;
};

// The last screen as standard output gets it when it is not a terminal.
TEST(ScreenText, RowsWithoutTrailingBlanksInUtf8) {
    // The bottom row case stops at column 78, because a glyph in 24,79 would scroll the screen.
    // Its 24 line feeds stand for the empty rows 0 to 23.
    const TextCase cases[] = {
        {"a blank screen is no text", {}, ""},
        {"trailing blanks and empty rows left out", {{0, 4, 'A'}, {0, 6, 'B'}}, "    A B\n"},
        {"empty rows above text kept", {{2, 0, 'X'}}, "\n\nX\n"},
        {"NUL cells are blanks", {{1, 0, 'A'}, {1, 1, 0}, {1, 2, 'B'}, {1, 3, 0}}, "\nA B\n"},
        {"glyphs of the PC character set",
         {{0, 0, 0xDB}, {0, 1, 27}, {0, 2, 0x82}},
         "\u2588\u2190\u00e9\n"},
        {"the bottom row",
         {{24, 0, 'Z'}, {24, 78, 'Z'}},
         std::string(24, '\n') + "Z" + std::string(77, ' ') + "Z\n"},
    };
    for (const TextCase& test : cases) {
        SCOPED_TRACE(test.name);
        host_reset_screen();
        for (const Cell& cell : test.cells) {
            bios_set_cursor(static_cast<uint8_t>(cell.row), static_cast<uint8_t>(cell.column));
            // Codes 7, 8, 10 and 13 would be carried out here instead of stored, so the table
            // cannot use them as cells.
            bios_teletype(cell.character);
        }
        char text[screen_text_capacity];
        // The returned length bounds the string, so the result does not depend on a NUL after the
        // text.
        EXPECT_EQ(std::string(text, format_screen_text(host_screen(), text)), test.text);
    }
}

// The terminal's output with our own cursor and mode sequences taken out.
std::string without_sequences(const std::string& output) {
    std::string text;
    for (size_t i = 0; i < output.size(); ++i) {
        // Only ESC followed by '[' counts as a sequence. Any other ESC stays in the text, where
        // the control byte check can catch it.
        if (output[i] == 27 && i + 1 < output.size() && output[i + 1] == '[') {
            i += 2;
            // Stops on the letter that ends the sequence, which the outer loop's increment then
            // skips: ESC "[21;11HQ" leaves "Q". A sequence cut off by the end of the output adds
            // nothing.
            while (i < output.size() && !isalpha(static_cast<unsigned char>(output[i]))) {
                ++i;
            }
            continue;
        }
        text += output[i];
    }
    return text;
}

std::string drain(int fd) {
    std::string out;
    char buffer[65536];
    ssize_t got;
    // The write end stays open in this process, so an empty pipe gives no end of file. The loop
    // ends because the non-blocking read fails instead of waiting.
    while ((got = read(fd, buffer, sizeof buffer)) > 0) {
        out.append(buffer, static_cast<size_t>(got));
    }
    return out;
}

TEST(TerminalDisplay, ShowsGlyphsNeverControlsAndRedrawsOnlyChanges) {
    int fds[2];
    // Must come before the display is redirected: a failed assertion leaves the test here, with no
    // terminal state to undo.
    ASSERT_EQ(pipe2(fds, O_NONBLOCK), 0);
    host_reset_screen();
    host_terminal_set_output(fds[1]);
    host_set_terminal_display(true);
    // Every code the teletype shows as a glyph, from row 2 on.
    bios_set_cursor(2, 0);
    // The counter is an int because a uint8_t could never reach 256. The 252 glyphs fill rows 2 to
    // 4 and 12 cells of row 5, so nothing scrolls.
    for (int code = 0; code < 256; ++code) {
        if (code != 7 && code != 8 && code != 10 && code != 13) {
            bios_teletype(static_cast<uint8_t>(code));
        }
    }
    host_screen_refresh();
    const std::string first = without_sequences(drain(fds[0]));
    for (const char c : first) {
        // The cast keeps UTF-8 bytes from 80h up out of the range below 20h where char is signed.
        EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            << "control byte " << int(c) << " reached the terminal";
    }
    EXPECT_NE(first.find("\u2190"), std::string::npos);  // ESC's glyph
    EXPECT_NE(first.find("\u2302"), std::string::npos);
    EXPECT_NE(first.find("\u00A0"), std::string::npos);

    bios_set_cursor(20, 10);
    bios_teletype('Q');
    host_screen_refresh();
    // Kept with its sequences, since the size limit below counts cursor movement as well as the
    // glyph.
    const std::string second = drain(fds[0]);
    EXPECT_EQ(without_sequences(second), "Q");
    EXPECT_LT(second.size(), 24u);  // one cell and the cursor, not a screen

    bios_teletype(7);
    host_screen_refresh();
    // A bell is the one control meant to reach the terminal, once and without any cell being
    // redrawn.
    EXPECT_EQ(without_sequences(drain(fds[0])), "\a");

    // Restoring comes first, while output still goes to the pipe, and the descriptors are closed
    // only after the terminal has been pointed back at standard output.
    host_terminal_restore();
    host_terminal_set_output(STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
}

}  // namespace
