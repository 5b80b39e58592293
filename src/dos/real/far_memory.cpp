// far_memory of src/dos/dos.h: memory outside the program's segment, reached
// through ES for one access (ES is put back: the compiled code expects it
// to equal DS), and the far address of the program's own data.
#include "dos/dos.h"

uint8_t far_read_byte(uint16_t segment, uint16_t offset) {
    uint8_t value;
    asm volatile(
        "pushw %%es\n\t"
        "movw %[segment], %%es\n\t"
        "movb %%es:(%w[offset]), %[value]\n\t"
        "popw %%es"
        : [value] "=q"(value)
        : [segment] "r"(segment), [offset] "b"(offset)
        : "memory");
    return value;
}

uint16_t far_read_word(uint16_t segment, uint16_t offset) {
    uint16_t value;
    asm volatile(
        "pushw %%es\n\t"
        "movw %[segment], %%es\n\t"
        "movw %%es:(%w[offset]), %[value]\n\t"
        "popw %%es"
        : [value] "=r"(value)
        : [segment] "r"(segment), [offset] "b"(offset)
        : "memory");
    return value;
}

FarPointer near_to_far(const void* object) {
    uint16_t segment;
    asm("movw %%ds, %0" : "=r"(segment));
    return {static_cast<uint16_t>(reinterpret_cast<uintptr_t>(object)), segment};
}
