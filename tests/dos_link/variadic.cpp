// A variadic function: its arguments past the named ones are on the stack.
#include "dos/dos.h"
#include "dos/entry.h"

volatile int seen;

[[gnu::noinline]] int first_of(int count, ...) {
    return count;
}

void program_entry() {
    seen = first_of(1, seen);
    dos_terminate(0);
}
