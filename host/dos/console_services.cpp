// console_services of src/dos/dos.h: character output (02h) onto the screen
// model, buffered keyboard input (0Ah): the line is read key by key, edited
// and echoed through the screen model, as DOS does it, and what standard
// input is (4400h).
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "dos/dos.h"
#include "host/dos/controls.h"
#include "host/dos/front_end.h"
#include "host/dos/reset_parts.h"
#include "host/dos/screen_model.h"
#include "host/dos/standard_input.h"

namespace {

constexpr int key_ctrl_c = 3;
constexpr int key_bell = 7;
constexpr int key_backspace = 8;
constexpr int key_tab = 9;
constexpr int key_line_feed = 10;
constexpr int key_enter = 13;
constexpr int key_escape = 27;
constexpr int key_delete = 127;  // what a terminal's backspace key sends
constexpr int key_extended = 0;  // leads an extended key: its scan code follows
constexpr int scan_code_left = 0x4B;
constexpr int tab_width = 8;

// Where the keys come from: the bytes a test gave, or else standard input
// (through the front end when it reads the keys of a terminal there).
bool keys_given = false;
std::string given_keys;
size_t given_position = 0;
// A CR ended the last line: an LF right after it belongs to the same Enter.
bool line_feed_follows = false;
// A byte of standard input that a read by handle gave back (-1: none).
int read_ahead = -1;
// The byte a read by handle took last (-1: none), for 4201h by -1.
int last_read = -1;

bool read_standard_input(int* byte) {
    if (read_ahead >= 0) {
        *byte = read_ahead;
        read_ahead = -1;
        return true;
    }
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

bool next_byte(int* byte) {
    if (keys_given) {
        if (given_position >= given_keys.size()) {
            return false;
        }
        *byte = static_cast<unsigned char>(given_keys[given_position++]);
        return true;
    }
    if (host_front_end_reads_keys()) {
        return host_front_end_read_key(byte);
    }
    return read_standard_input(byte);
}

// The next key, or false at the end of the input. 00h leads an extended
// key, whose scan code is the next byte: DOS's line input never stores it.
// Cursor left erases as backspace does; every other extended key is
// dropped (DOS's template keys, F1 to F5, cursor right, Ins and Del, edit
// with the last line as a template, which the host does not keep).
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
        if (*key == key_extended) {
            int scan_code;
            if (!next_byte(&scan_code)) {
                return false;
            }
            if (scan_code != scan_code_left) {
                continue;
            }
            *key = key_backspace;
        }
        return true;
    }
}

// Standard input is a file to DOS when it was redirected from one: the
// keys of a test and a terminal (or another character device) are not.
bool input_is_file() {
    struct stat status;
    return !keys_given && !host_front_end_reads_keys() && fstat(STDIN_FILENO, &status) == 0 &&
           !S_ISCHR(status.st_mode);
}

// Standard input is /dev/null, which stands for DOS's NUL.
bool input_is_null() {
    struct stat status, null_device;
    return !keys_given && !host_front_end_reads_keys() && fstat(STDIN_FILENO, &status) == 0 &&
           S_ISCHR(status.st_mode) && stat("/dev/null", &null_device) == 0 &&
           status.st_rdev == null_device.st_rdev;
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
    line_feed_follows = false;
}

bool host_standard_input_is_file() {
    return input_is_file();
}

bool host_standard_input_read(uint8_t* byte) {
    int got;
    if (!read_standard_input(&got)) {
        return false;
    }
    line_feed_follows = false;  // the line input's next key is not the one after its CR
    last_read = got;
    *byte = static_cast<uint8_t>(got);
    return true;
}

bool host_standard_input_back() {
    if (last_read < 0 || read_ahead >= 0) {
        return false;
    }
    read_ahead = last_read;
    last_read = -1;
    return true;
}

void host_keyboard_from_standard_input() {
    read_ahead = -1;
    last_read = -1;
    keys_given = false;
    given_keys.clear();
    given_position = 0;
    line_feed_follows = false;
}

void dos_put_char(char character) {
    host_screen_write_dos(static_cast<uint8_t>(character));
}

// Standard input is the console, a file or NUL (/dev/null); the program
// asks about no other handle, which is answered as the console.
DosResult dos_device_information(uint16_t handle) {
    constexpr uint16_t console_information = 0x80D3;  // CON: device, input, output
    constexpr uint16_t null_information = 0x80C4;     // NUL: device, not at its end, NUL
    constexpr uint16_t file_on_drive_c = 0x0002;
    if (handle != handle_standard_input) {
        return {false, console_information};
    }
    return {false, input_is_file()   ? file_on_drive_c
                   : input_is_null() ? null_information
                                     : console_information};
}

void dos_buffered_input(KeyboardBuffer* buffer) {
    if (buffer->maximum == 0) {
        return;  // DOS reads nothing into a buffer of no size
    }
    // The maximum counts the CR; the text never outgrows the record.
    const size_t limit =
        buffer->maximum < keyboard_text_size ? buffer->maximum : keyboard_text_size;
    uint8_t widths[keyboard_text_size];
    size_t count = 0;
    for (;;) {
        host_screen_refresh();
        int key;
        if (!next_key(&key)) {
            dos_ctrl_c_exit();
        }
        switch (key) {
            case key_enter:
            case key_line_feed:
                buffer->text[count] = static_cast<char>(key_enter);
                buffer->count = static_cast<uint8_t>(count);
                host_screen_write_dos(key_enter);
                line_feed_follows = key == key_enter;
                host_screen_refresh();
                return;
            case key_backspace:
            case key_delete:
                if (count > 0) {
                    --count;
                    erase(widths[count]);
                }
                break;
            case key_ctrl_c:
                dos_ctrl_c_exit();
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
