// The 80 x 25 text screen model behind the BIOS video services and DOS
// character output, and the front end told of each change.
#include "host/dos/screen_model.h"

#include "host/dos/controls.h"
#include "host/dos/front_end.h"

namespace {

constexpr uint8_t blank = ' ';
constexpr uint8_t text_mode = 3;  // 80 x 25 colour text, the mode DOS starts in
constexpr uint8_t keep_screen_bit = 0x80;
constexpr int tab_width = 8;
constexpr int last_row = screen_rows - 1;

ScreenModel screen;

void blank_cells() {
    for (auto& row : screen.cells) {
        for (uint8_t& cell : row) {
            cell = blank;
        }
    }
}

// Moves every row up by one and blanks the bottom row, as the BIOS does when
// a line feed or a wrap leaves the bottom line.
void scroll_up() {
    for (int row = 0; row < last_row; ++row) {
        for (int column = 0; column < screen_columns; ++column) {
            screen.cells[row][column] = screen.cells[row + 1][column];
        }
    }
    for (uint8_t& cell : screen.cells[last_row]) {
        cell = blank;
    }
}

void line_feed() {
    if (screen.cursor_row < last_row) {
        ++screen.cursor_row;
    } else {
        scroll_up();
        screen.cursor_row = last_row;
    }
}

void put_glyph(uint8_t character) {
    // A cursor placed outside the screen writes nothing there, but moves on
    // as it would inside it.
    if (screen.cursor_row < screen_rows && screen.cursor_column < screen_columns) {
        screen.cells[screen.cursor_row][screen.cursor_column] = character;
    }
    if (screen.cursor_column + 1 >= screen_columns) {
        screen.cursor_column = 0;
        line_feed();
    } else {
        ++screen.cursor_column;
    }
}

}  // namespace

void host_screen_teletype(uint8_t character) {
    switch (character) {
        case 7:
            ++screen.bells;
            break;
        case 8:
            if (screen.cursor_column > 0) {
                --screen.cursor_column;
            }
            break;
        case 10:
            line_feed();
            break;
        case 13:
            screen.cursor_column = 0;
            break;
        default:
            put_glyph(character);
            break;
    }
    host_front_end_changed();
}

void host_screen_write_dos(uint8_t character) {
    // DOS expands a tab on the console to the next multiple of eight columns.
    if (character == 9) {
        do {
            host_screen_teletype(blank);
        } while (screen.cursor_column % tab_width != 0);
        return;
    }
    host_screen_teletype(character);
}

void host_screen_set_cursor(uint8_t row, uint8_t column) {
    screen.cursor_row = row;
    screen.cursor_column = column;
    host_front_end_changed();
}

void host_screen_set_mode(uint8_t mode) {
    // Bit 7 asks the BIOS to keep the screen's contents; function 0Fh then
    // reports it with the mode.
    if ((mode & keep_screen_bit) == 0) {
        blank_cells();
    }
    screen.mode = mode;
    screen.active_page = 0;
    screen.cursor_row = 0;
    screen.cursor_column = 0;
    host_front_end_changed();
}

void host_screen_refresh() {
    host_front_end_refresh();
}

const ScreenModel& host_screen() {
    return screen;
}

void host_reset_screen() {
    blank_cells();
    screen.cursor_row = 0;
    screen.cursor_column = 0;
    screen.mode = text_mode;
    screen.active_page = 0;
    screen.bells = 0;
    host_front_end_changed();
}

std::string host_screen_row(int row) {
    if (row < 0 || row >= screen_rows) {
        return std::string();
    }
    return std::string(reinterpret_cast<const char*>(screen.cells[row]), screen_columns);
}
