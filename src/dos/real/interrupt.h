// The INT 21h calls that most DOS services share: function in AX,
// arguments in BX, CX and DX, the carry flag and AX back.
#pragma once

#include "dos/dos.h"

// DOS may change AX, BX, CX and DX and writes memory (records, buffers); it
// keeps SI, DI, BP and the segment registers for these functions.
[[gnu::always_inline]] inline DosResult dos_interrupt(uint16_t ax, uint16_t bx, uint16_t cx,
                                                      uint16_t dx) {
    bool carry;
    asm volatile("int $0x21" : "=@ccc"(carry), "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx) : : "memory");
    return {carry, ax};
}

// The same for the functions that take only a handle in BX (close, input
// status): CX and DX are left for DOS to change, with nothing to load.
[[gnu::always_inline]] inline DosResult dos_handle_call(uint16_t ax, uint16_t handle) {
    bool carry;
    asm volatile("int $0x21" : "=@ccc"(carry), "+a"(ax), "+b"(handle) : : "ecx", "edx", "memory");
    return {carry, ax};
}

// The same for the many functions that take nothing in BX: one shared copy
// of the call keeps the image small.
DosResult dos_call(uint16_t ax, uint16_t dx, uint16_t cx = 0);

// A near address of the program's data as DOS takes it in DX (DS:DX).
[[gnu::always_inline]] inline uint16_t near_offset(const void* object) {
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(object));
}
