// The DOS services of test_services.h, through the real DOS layer's INT 21h call.
#include "support/test_services.h"

#include "dos/real/interrupt.h"

DosResult dos_seek_to_end(uint16_t handle) {
    return dos_interrupt(0x4202, handle, 0, 0);
}

void far_fill(uint16_t segment, uint16_t count, uint8_t value) {
    // ES is the segment for the fill only: the compiled code takes it for DS.
    uint32_t bytes = count;
    uint32_t offset = 0;
    asm volatile(
        "pushw %%es\n\t"
        "movw %w[segment], %%es\n\t"
        "rep stosb\n\t"
        "popw %%es"
        : "+c"(bytes), "+D"(offset)
        : [segment] "r"(segment), "a"(value)
        : "memory");
}
