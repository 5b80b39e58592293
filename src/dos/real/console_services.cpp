// console_services of src/dos/dos.h: character output (02h), buffered
// keyboard input (0Ah) and what standard input is (4400h, 4406h) through
// INT 21h.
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

DosResult dos_input_status(uint16_t handle) {
    const DosResult status = dos_handle_call(0x4406, handle);
    return {status.failed,
            static_cast<uint16_t>(status.failed ? status.value : status.value & 0xFF)};
}
