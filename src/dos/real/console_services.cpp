// console_services of src/dos/dos.h: character output (02h) and buffered
// keyboard input (0Ah) through INT 21h.
#include "dos/real/interrupt.h"

void dos_put_char(char character) {
    dos_call(0x0200, static_cast<uint8_t>(character));
}

void dos_buffered_input(KeyboardBuffer* buffer) {
    dos_call(0x0A00, near_offset(buffer));
}
