// The screen model in the terminal (display.h).
#include "host/terminal/display.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "host/dos/controls.h"
#include "host/file_safety/write_all.h"
#include "host/terminal/code_page.h"

namespace {

constexpr long refresh_interval_ns = 20 * 1000 * 1000;

int output_fd = STDOUT_FILENO;
volatile sig_atomic_t display_on = false;
// The terminal was cleared and `shown` holds what it shows.
volatile sig_atomic_t display_started = false;
volatile sig_atomic_t size_stale = true;
uint8_t shown[screen_rows][screen_columns];
int shown_row = -1, shown_column = -1;
int shown_bells = 0;
timespec last_refresh{};

// The terminal's size as last measured; 0 when it cannot be asked.
int terminal_rows = 0, terminal_columns = 0;
bool message_shown = false;

// Writes ESC [ row ; column H for 0-based positions into `out`, which must
// hold 12 bytes; returns the length. No library call, so that a signal
// handler may use it.
size_t format_cursor(int row, int column, char* out) {
    size_t length = 0;
    out[length++] = 27;
    out[length++] = '[';
    const int values[2] = {row + 1, column + 1};
    for (int i = 0; i < 2; ++i) {
        const int value = values[i];
        if (value >= 10) {
            out[length++] = static_cast<char>('0' + value / 10);
        }
        out[length++] = static_cast<char>('0' + value % 10);
        out[length++] = i == 0 ? ';' : 'H';
    }
    return length;
}

void append_cursor(int row, int column, std::string& out) {
    char sequence[12];
    out.append(sequence, format_cursor(row, column, sequence));
}

// The rows of the model the terminal has room for.
int rows_shown() {
    return terminal_rows > 0 && terminal_rows < screen_rows ? terminal_rows : screen_rows;
}

// The model's cursor, held inside what the terminal shows.
int clamped(int value, int limit) {
    return value < limit ? value : limit - 1;
}

bool refresh_due() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long elapsed =
        (now.tv_sec - last_refresh.tv_sec) * 1000000000L + (now.tv_nsec - last_refresh.tv_nsec);
    return elapsed >= refresh_interval_ns;
}

void measure() {
    winsize size{};
    if (ioctl(output_fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        terminal_rows = size.ws_row;
        terminal_columns = size.ws_col;
    } else {
        terminal_rows = terminal_columns = 0;
    }
}

// In place of the screen: what size is needed, and how to go on.
void show_size_message() {
    const std::string lines[] = {
        "The terminal is " + std::to_string(terminal_columns) + " x " +
            std::to_string(terminal_rows) + ";",
        "CERTMENU needs " + std::to_string(display_least_columns) + " x " +
            std::to_string(display_least_rows) + ".",
        "Make it larger, or press",
        "Ctrl-C to end.",
    };
    std::string out = "\x1b[0m\x1b[?7l\x1b[H\x1b[2J";
    int row = 0;
    for (const std::string& line : lines) {
        append_cursor(row++, 0, out);
        out += line;
    }
    write_all(output_fd, out.data(), out.size());
    message_shown = true;
}

}  // namespace

void display_set_output(int fd) {
    output_fd = fd;
    display_started = false;
    size_stale = true;
}

void display_start() {
    display_on = true;
    display_started = false;
    size_stale = true;
}

bool display_too_small() {
    return display_on && terminal_rows > 0 &&
           (terminal_rows < display_least_rows || terminal_columns < display_least_columns);
}

void display_size_changed() {
    size_stale = true;
    display_started = false;
}

void display_repaint() {
    display_started = false;
}

void display_refresh() {
    if (!display_on) {
        return;
    }
    clock_gettime(CLOCK_MONOTONIC, &last_refresh);
    if (size_stale) {
        size_stale = false;
        measure();
        message_shown = false;
    }
    if (display_too_small()) {
        if (!message_shown || !display_started) {
            display_started = true;  // what the terminal shows is known: the message
            show_size_message();
        }
        return;
    }
    if (message_shown) {
        message_shown = false;
        display_started = false;
    }
    const ScreenModel& screen = host_screen();
    std::string out;
    if (!display_started) {
        // Default colours, no autowrap (a glyph in the last column must not
        // move the terminal's cursor), a clear terminal.
        out += "\x1b[0m\x1b[?7l\x1b[H\x1b[2J";
        for (auto& row : shown) {
            for (uint8_t& cell : row) {
                cell = ' ';
            }
        }
        display_started = true;
        shown_row = shown_column = -1;
    }
    // Each row is rewritten from its first to its last changed cell only.
    const int rows = rows_shown();
    for (int row = 0; row < rows; ++row) {
        int first = -1, last = -1;
        for (int column = 0; column < screen_columns; ++column) {
            if (screen.cells[row][column] != shown[row][column]) {
                if (first < 0) {
                    first = column;
                }
                last = column;
            }
        }
        if (first < 0) {
            continue;
        }
        append_cursor(row, first, out);
        for (int column = first; column <= last; ++column) {
            append_glyph_utf8(screen.cells[row][column], out);
            shown[row][column] = screen.cells[row][column];
        }
    }
    if (screen.bells != shown_bells) {
        out += '\a';
        shown_bells = screen.bells;
    }
    const int row = clamped(screen.cursor_row, rows);
    const int column = clamped(screen.cursor_column, screen_columns);
    if (out.empty() && row == shown_row && column == shown_column) {
        return;
    }
    append_cursor(row, column, out);
    shown_row = row;
    shown_column = column;
    write_all(output_fd, out.data(), out.size());
}

void display_changed() {
    if (display_on && refresh_due()) {
        display_refresh();
    }
}

void display_wipe() {
    if (display_started) {
        const char wipe[] = "\x1b[H\x1b[2J\x1b[?7h";
        write_all(output_fd, wipe, sizeof wipe - 1);
        display_started = false;
    }
}

void display_leave(bool end) {
    if (display_started) {
        char out[32];
        size_t length = 0;
        if (!message_shown) {
            const ScreenModel& screen = host_screen();
            length = format_cursor(clamped(screen.cursor_row, rows_shown()),
                                   clamped(screen.cursor_column, screen_columns), out);
        } else {
            // Below the message.
            length = format_cursor(4, 0, out);
        }
        const char tail[] = "\x1b[?7h";
        for (const char c : tail) {
            if (c != 0) {
                out[length++] = c;
            }
        }
        write_all(output_fd, out, length);
        display_started = false;
    }
    if (end) {
        display_on = false;
    }
}
