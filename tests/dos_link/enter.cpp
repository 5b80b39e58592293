// A frame made with enter (written by hand: g++ does not emit it).
#include "dos/dos.h"
#include "dos/entry.h"

[[gnu::noinline]] void framed() {
    asm volatile("enter $4, $0\n\tleave");
}

void program_entry() {
    framed();
    dos_terminate(0);
}
