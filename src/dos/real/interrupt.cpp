// The shared INT 21h call of interrupt.h, out of line.
#include "dos/real/interrupt.h"

// Out of line, it saves ESI and EDI itself (see the contract in
// interrupt.h): its callers keep theirs there across the call.
[[gnu::noinline]] DosResult dos_call(uint16_t ax, uintptr_t dx, uint16_t cx) {
    bool carry;
    uint16_t bx = 0;
    asm volatile(
        "pushl %%esi\n\t"
        "pushl %%edi\n\t"
        "pushl %%ebp\n\t"
        "int $0x21\n\t"
        "popl %%ebp\n\t"
        "popl %%edi\n\t"
        "popl %%esi"
        : "=@ccc"(carry), "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx)
        :
        : "memory");
    return {carry, ax};
}
