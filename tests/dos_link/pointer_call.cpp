// A call through a function pointer: g++ calls through a 32-bit register,
// which in 16-bit code pushes a return address of four bytes (66 ff /2).
#include "dos/dos.h"
#include "dos/entry.h"

volatile int seen;

[[gnu::noinline]] void mark() {
    seen = 1;
}

void (*volatile hook)() = mark;

void program_entry() {
    hook();
    dos_terminate(0);
}
