// The terminal front end: the screen model shown with VT100 sequences (only
// what changed is redrawn), raw mode, and the terminal put back at exit and
// on the signals that end the process.
#include "terminal.h"

#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "code_page.h"
#include "host/dos/controls.h"
#include "keyboard.h"

namespace {

constexpr long refresh_interval_ns = 20 * 1000 * 1000;

int output_fd = STDOUT_FILENO;
bool display_on = false;
bool display_started = false;  // the terminal was cleared and the shadow is valid
uint8_t shown[screen_rows][screen_columns];
int shown_row = -1, shown_column = -1;
int shown_bells = 0;
timespec last_refresh{};

bool raw_active = false;
termios saved_mode;
bool exit_handlers_installed = false;

void write_all(const char* data, size_t length) {
    while (length > 0) {
        const ssize_t written = write(output_fd, data, length);
        if (written <= 0) {
            return;  // a closed or broken terminal: nothing more to show
        }
        data += written;
        length -= static_cast<size_t>(written);
    }
}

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

// The model's cursor, held inside the screen for the terminal's sake.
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

void restore_on_signal(int signal_number) {
    host_terminal_restore();
    // The handler was reset on entry: the signal now ends the process as it
    // would have without us.
    raise(signal_number);
}

void restore_at_exit() {
    host_terminal_restore();
}

void install_exit_handlers() {
    if (exit_handlers_installed) {
        return;
    }
    exit_handlers_installed = true;
    atexit(restore_at_exit);
    struct sigaction action {};
    action.sa_handler = restore_on_signal;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        sigaction(signal_number, &action, nullptr);
    }
}

// Brings the display up to date with the model now.
void refresh() {
    if (!display_on) {
        return;
    }
    clock_gettime(CLOCK_MONOTONIC, &last_refresh);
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
    for (int row = 0; row < screen_rows; ++row) {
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
    const int row = clamped(screen.cursor_row, screen_rows);
    const int column = clamped(screen.cursor_column, screen_columns);
    if (out.empty() && row == shown_row && column == shown_column) {
        return;
    }
    append_cursor(row, column, out);
    shown_row = row;
    shown_column = column;
    write_all(out.data(), out.size());
}

// The screen model changed: the display follows at most every few
// milliseconds (a refresh catches up).
void changed() {
    if (display_on && refresh_due()) {
        refresh();
    }
}

void run_ends() {
    refresh();
    host_terminal_restore();
}

constexpr HostFrontEnd front_end = {changed, refresh, host_terminal_read_key, run_ends};

}  // namespace

void host_set_terminal_display(bool on) {
    host_set_front_end(&front_end);
    display_on = on;
    if (on) {
        install_exit_handlers();
        refresh();
    }
}

void host_terminal_set_output(int fd) {
    output_fd = fd;
    display_started = false;
}

void host_terminal_enter_raw() {
    if (raw_active || !isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved_mode) != 0) {
        return;
    }
    install_exit_handlers();
    termios raw = saved_mode;
    raw.c_iflag &= ~(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
    raw.c_lflag &= ~(ICANON | ECHO | IEXTEN | ISIG);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) {
        raw_active = true;
    }
}

// Only async-signal-safe calls from here on: a signal handler runs it.
void host_terminal_restore() {
    if (display_started) {
        const ScreenModel& screen = host_screen();
        char out[32];
        size_t length = format_cursor(clamped(screen.cursor_row, screen_rows),
                                      clamped(screen.cursor_column, screen_columns), out);
        const char tail[] = "\x1b[?7h";
        for (const char c : tail) {
            if (c != 0) {
                out[length++] = c;
            }
        }
        write_all(out, length);
        display_started = false;
        display_on = false;
    }
    if (raw_active) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
        raw_active = false;
    }
}
