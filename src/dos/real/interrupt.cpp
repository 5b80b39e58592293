// The shared INT 21h call of interrupt.h, out of line.
#include "dos/real/interrupt.h"

[[gnu::noinline]] DosResult dos_call(uint16_t ax, uint16_t dx, uint16_t cx) {
    return dos_interrupt(ax, 0, cx, dx);
}
