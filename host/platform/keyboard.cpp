// DOS buffered keyboard input (0Ah): the line is read key by key, edited and
// echoed through the screen model, as DOS does it.
#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <string>

#include "dos/dos.h"
#include "platform/controls.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/terminal.h"

namespace {

constexpr int key_ctrl_c = 3;
constexpr int key_bell = 7;
constexpr int key_backspace = 8;
constexpr int key_tab = 9;
constexpr int key_line_feed = 10;
constexpr int key_enter = 13;
constexpr int key_escape = 27;
constexpr int key_delete = 127;  // what a terminal's backspace key sends
constexpr int tab_width = 8;
// How long the rest of a terminal's key sequence may take after its ESC.
constexpr int sequence_wait_ms = 30;

// Where the keys come from.
bool keys_given = false;
std::string given_keys;
size_t given_position = 0;
int pushed_back = -1;
// A CR ended the last line: an LF right after it belongs to the same Enter.
bool line_feed_follows = false;

bool read_standard_input(int* byte) {
    for (;;) {
        unsigned char c;
        const ssize_t got = read(STDIN_FILENO, &c, 1);
        if (got == 1) {
            *byte = c;
            return true;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        return false;
    }
}

bool input_waiting(int wait_ms) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    return poll(&input, 1, wait_ms) == 1;
}

bool next_byte(int* byte) {
    if (pushed_back >= 0) {
        *byte = pushed_back;
        pushed_back = -1;
        return true;
    }
    if (keys_given) {
        if (given_position >= given_keys.size()) {
            return false;
        }
        *byte = static_cast<unsigned char>(given_keys[given_position++]);
        return true;
    }
    return read_standard_input(byte);
}

bool from_terminal() {
    return !keys_given && isatty(STDIN_FILENO);
}

// The sequence a terminal sends for a cursor or function key has no meaning
// for DOS's line input: it is dropped as a whole.
void skip_key_sequence(int introducer) {
    int byte;
    if (introducer == 'O') {
        next_byte(&byte);
        return;
    }
    while (next_byte(&byte) && !(byte >= 0x40 && byte <= 0x7E)) {
    }
}

// The next key, or false at the end of the input.
bool next_key(int* key) {
    for (;;) {
        if (!next_byte(key)) {
            return false;
        }
        const bool after_enter = line_feed_follows;
        line_feed_follows = false;
        if (*key == key_line_feed && after_enter) {
            continue;
        }
        if (*key == key_escape && from_terminal() && input_waiting(sequence_wait_ms)) {
            int introducer;
            if (next_byte(&introducer)) {
                if (introducer == '[' || introducer == 'O') {
                    skip_key_sequence(introducer);
                    continue;
                }
                pushed_back = introducer;
            }
        }
        return true;
    }
}

// Ctrl-C, or no more input: DOS shows ^C and ends the program.
[[noreturn]] void break_run() {
    for (const char c : {'^', 'C', '\r', '\n'}) {
        host_screen_write_dos(static_cast<uint8_t>(c));
    }
    dos_terminate(host_break_return_code);
}

// Echoes a typed character; returns the columns it took. Control characters
// show as ^ and a letter, a tab as blanks to the next tab stop.
uint8_t echo(uint8_t character) {
    if (character == key_tab) {
        const int width = tab_width - host_screen().cursor_column % tab_width;
        for (int i = 0; i < width; ++i) {
            host_screen_write_dos(' ');
        }
        return static_cast<uint8_t>(width);
    }
    if (character < 32) {
        host_screen_write_dos('^');
        host_screen_write_dos(static_cast<uint8_t>(character + 64));
        return 2;
    }
    host_screen_write_dos(character);
    return 1;
}

void erase(uint8_t width) {
    for (uint8_t i = 0; i < width; ++i) {
        host_screen_write_dos(key_backspace);
        host_screen_write_dos(' ');
        host_screen_write_dos(key_backspace);
    }
}

}  // namespace

void host_set_keyboard_input(const std::string& bytes) {
    keys_given = true;
    given_keys = bytes;
    given_position = 0;
    pushed_back = -1;
    line_feed_follows = false;
}

void host_keyboard_from_standard_input() {
    keys_given = false;
    given_keys.clear();
    given_position = 0;
    pushed_back = -1;
    line_feed_follows = false;
}

void dos_buffered_input(KeyboardBuffer* buffer) {
    if (buffer->maximum == 0) {
        return;  // DOS reads nothing into a buffer of no size
    }
    if (from_terminal()) {
        host_terminal_enter_raw();
    }
    // The maximum counts the CR; the text never outgrows the record.
    const size_t limit =
        buffer->maximum < keyboard_text_size ? buffer->maximum : keyboard_text_size;
    uint8_t widths[keyboard_text_size];
    size_t count = 0;
    for (;;) {
        host_terminal_refresh();
        int key;
        if (!next_key(&key)) {
            break_run();
        }
        switch (key) {
            case key_enter:
            case key_line_feed:
                buffer->text[count] = static_cast<char>(key_enter);
                buffer->count = static_cast<uint8_t>(count);
                host_screen_write_dos(key_enter);
                line_feed_follows = key == key_enter;
                host_terminal_refresh();
                return;
            case key_backspace:
            case key_delete:
                if (count > 0) {
                    --count;
                    erase(widths[count]);
                }
                break;
            case key_ctrl_c:
                break_run();
            case key_escape:
                // DOS drops the line typed so far and starts it again below.
                host_screen_write_dos('\\');
                host_screen_write_dos(key_enter);
                host_screen_write_dos(key_line_feed);
                count = 0;
                break;
            default:
                if (count + 1 < limit) {
                    buffer->text[count] = static_cast<char>(key);
                    widths[count] = echo(static_cast<uint8_t>(key));
                    ++count;
                } else {
                    host_screen_write_dos(key_bell);
                }
                break;
        }
    }
}
