// memory_services of src/dos/dos.h: allocate, release and resize memory
// blocks (48h to 4Ah) through INT 21h.
#include "dos/real/interrupt.h"

DosResult dos_allocate_memory(uint16_t paragraphs, uint16_t* largest) {
    bool carry;
    uint16_t ax = 0x4800;
    asm volatile(
        "pushl %%ebp\n\t"
        "int $0x21\n\t"
        "popl %%ebp"
        : "=@ccc"(carry), "+a"(ax), "+b"(paragraphs)
        :
        : "ecx", "edx", "esi", "edi", "memory");
    if (carry && ax == dos_error::insufficient_memory) {
        *largest = paragraphs;
    }
    return {carry, ax};
}

// Release and resize take the block in ES, which the compiled code expects
// to equal DS: it is set for the call only.
static DosResult block_call(uint16_t function, uint16_t segment, uint16_t paragraphs) {
    bool carry;
    asm volatile(
        "pushw %%es\n\t"
        "movw %[segment], %%es\n\t"
        "pushl %%ebp\n\t"
        "int $0x21\n\t"
        "popl %%ebp\n\t"
        "popw %%es"
        : "=@ccc"(carry), "+a"(function), "+b"(paragraphs), [segment] "+d"(segment)
        :
        : "ecx", "esi", "edi", "memory");
    return {carry, function};
}

DosResult dos_release_memory(uint16_t segment) {
    return block_call(0x4900, segment, 0);
}

DosResult dos_resize_memory(uint16_t segment, uint16_t paragraphs) {
    return block_call(0x4A00, segment, paragraphs);
}
