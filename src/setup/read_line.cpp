#include "common/text.h"
#include "dos/dos.h"
#include "setup/menu.h"

namespace {

KeyboardBuffer keyboard;

}  // namespace

void read_line(char* buffer) {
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
