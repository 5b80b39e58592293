// A frame made with enter and taken down without leave (written by hand:
// g++ does not emit enter).
#include "dos/dos.h"
#include "dos/entry.h"

[[gnu::noinline]] void framed() {
    asm volatile("enter $4, $0\n\tmovw %bp, %sp\n\tpopw %bp");
}

void program_entry() {
    framed();
    dos_terminate(0);
}
