// DOS character output, buffered keyboard input and select disk.
#include "dos/real/interrupt.h"

void dos_put_char(char character) {
    dos_call(0x0200, static_cast<uint8_t>(character));
}

void dos_buffered_input(KeyboardBuffer* buffer) {
    dos_call(0x0A00, near_offset(buffer));
}

void dos_select_disk(uint8_t drive) {
    dos_call(0x0E00, drive);
}
