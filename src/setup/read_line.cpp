// One keyboard line through DOS's buffered input, into the caller's buffer.
#include "setup/read_line.h"
#include "common/text.h"
#include "dos/dos.h"
#include "setup/menu.h"

namespace {

KeyboardBuffer keyboard;

// Whether standard input holds no further line, where DOS's buffered input
// would wait for ever (MS-DOS at a file's end, FreeDOS and DOSBox reading
// NULs): a file at its end, or NUL. The console and other devices have
// input coming.
bool input_ended() {
    const DosResult information = dos_device_information(handle_standard_input);
    if (information.failed) {
        return false;
    }
    if ((information.value & device_information_device) != 0) {
        return (information.value & device_information_null) != 0;
    }
    // A file: DOS's line input ended the last line at its CR and left the
    // LF after it, which is no line to come. LFs are taken here; the first
    // other byte goes back for the line input.
    for (;;) {
        char next;
        const DosResult read = dos_read_near(handle_standard_input, &next, 1);
        if (read.failed) {
            return false;
        }
        if (read.value == 0) {
            return true;
        }
        if (next != character_line_feed) {
            dos_move_pointer(handle_standard_input, -1);
            return false;
        }
    }
}

}  // namespace

void read_line(char* buffer) {
    // Redirected input that has ended holds no further line: the run ends
    // as Ctrl-C would end it, touching no file.
    if (input_ended()) {
        dos_ctrl_c_exit();
    }
    // DOS takes at most maximum - 1 characters, then the CR.
    keyboard.maximum = keyboard_text_size;
    keyboard.count = 0;
    dos_buffered_input(&keyboard);
    // The CR after the typed characters ends the string. A count that could
    // not have come from DOS is taken as an empty line.
    const uint8_t count = keyboard.count < keyboard_text_size ? keyboard.count : 0;
    keyboard.text[count] = character_nul;
    text_copy(keyboard.text, buffer);
    // The user has seen an entry the menu acts on taken: from the line
    // feed on, a Ctrl-C or Ctrl-Break no longer ends the run. At the
    // prompt, and after an entry the menu refuses, it stays DOS's.
    if (is_menu_entry(buffer)) {
        pass_over_breaks();
    }
    dos_put_char(character_line_feed);
}
