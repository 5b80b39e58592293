// The register contract of every INT 21h and INT 10h call in this folder,
// and the INT 21h calls that most DOS services share: function in AX,
// arguments in BX, CX and DX, the carry flag and AX back.
#pragma once

#include "dos/dos.h"

// DOS and the BIOS are 16-bit code: of the registers a function leaves
// alone they keep the 16-bit halves at most (a resident program that hooks
// the interrupt may use the 32-bit ones), while the compiled code keeps
// 32-bit values in them, and a caller keeps its values in ESI and EDI across
// a call that it sees leave them alone (-fipa-ra). So each call's asm:
// - has every register it loads as an output too ("+b", never "b"), and
//   AX to DX that it does not load as outputs or clobbers;
// - lists ESI and EDI as clobbered; an out-of-line call (dos_call) saves
//   them instead, so that its many callers need not;
// - saves EBP around the interrupt (cheaper here than a clobber, which
//   makes each function the call is inlined into save it).
// DOS also writes memory (records, buffers) and keeps the segment registers.
[[gnu::always_inline]] inline DosResult dos_interrupt(uint16_t ax, uint16_t bx, uint16_t cx,
                                                      uint16_t dx) {
    bool carry;
    asm volatile(
        "pushl %%ebp\n\t"
        "int $0x21\n\t"
        "popl %%ebp"
        : "=@ccc"(carry), "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx)
        :
        : "esi", "edi", "memory");
    return {carry, ax};
}

// The same for the functions that take only a handle in BX (close, input
// status): CX and DX are left for DOS to change, with nothing to load.
[[gnu::always_inline]] inline DosResult dos_handle_call(uint16_t ax, uint16_t handle) {
    bool carry;
    asm volatile(
        "pushl %%ebp\n\t"
        "int $0x21\n\t"
        "popl %%ebp"
        : "=@ccc"(carry), "+a"(ax), "+b"(handle)
        :
        : "ecx", "edx", "esi", "edi", "memory");
    return {carry, ax};
}

// The same for the many functions that take nothing in BX: one shared copy
// of the call keeps the image small. DX comes as a whole register, so that a
// near address (near_address) reaches it without being narrowed first.
DosResult dos_call(uint16_t ax, uintptr_t dx, uint16_t cx = 0);

// A near address of the program's data as DOS takes it in DX (DS:DX).
[[gnu::always_inline]] inline uint16_t near_offset(const void* object) {
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(object));
}

// The same address for dos_call's DX: the image is one 64 KiB segment, so
// its upper 16 bits are 0 and need no narrowing.
[[gnu::always_inline]] inline uintptr_t near_address(const void* object) {
    return reinterpret_cast<uintptr_t>(object);
}
