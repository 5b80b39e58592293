// A fourth parameter on a function that never returns: it has no "ret N"
// for the image check to see, and reads its fourth argument from the stack
// at the wrong offset.
#include "dos/dos.h"
#include "dos/entry.h"

volatile int seen;

[[noreturn, gnu::noinline]] void stop(int a, int b, int c, int d) {
    seen = a + b + c + d;
    dos_terminate(0);
}

void program_entry() {
    stop(seen, seen, seen, seen);
}
