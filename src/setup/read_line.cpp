// One keyboard line through DOS's buffered input, into the caller's buffer.
#include "setup/read_line.h"
#include "common/text.h"
#include "dos/dos.h"

namespace {

KeyboardBuffer keyboard;

// Whether standard input is a file that has ended: buffered input would
// then wait for ever for the line end (FreeDOS reads NULs for ever).
bool input_ended() {
    const DosResult information = dos_device_information(handle_standard_input);
    if (information.failed || (information.value & device_information_device) != 0) {
        return false;
    }
    const DosResult status = dos_input_status(handle_standard_input);
    return !status.failed && status.value == 0;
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
    dos_put_char(character_line_feed);
    // The CR after the typed characters ends the string. A count that could
    // not have come from DOS is taken as an empty line.
    const uint8_t count = keyboard.count < keyboard_text_size ? keyboard.count : 0;
    keyboard.text[count] = character_nul;
    text_copy(keyboard.text, buffer);
}
