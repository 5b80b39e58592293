// console_services of src/dos/dos.h: character output (02h), buffered
// keyboard input (0Ah) and what standard input is (4400h) through INT 21h.
#include "dos/real/interrupt.h"

void dos_put_char(char character) {
    dos_call(0x0200, static_cast<uint8_t>(character));
}

void dos_buffered_input(KeyboardBuffer* buffer) {
    dos_call(0x0A00, near_address(buffer));
}

DosResult dos_device_information(uint16_t handle) {
    bool carry;
    uint16_t ax = 0x4400;
    uint16_t dx;
    asm volatile(
        "pushl %%ebp\n\t"
        "int $0x21\n\t"
        "popl %%ebp"
        : "=@ccc"(carry), "+a"(ax), "=d"(dx), "+b"(handle)
        :
        : "ecx", "esi", "edi");
    return {carry, carry ? ax : dx};
}
