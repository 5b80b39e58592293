// Three parameters, but one of 64 bits takes two registers: the third
// travels on the stack, and the function returns with "ret N". The object
// check counts parameters, not registers; the image check refuses it.
#include "dos/dos.h"
#include "dos/entry.h"

volatile long long wide;
volatile int seen;

[[gnu::noinline]] int narrow(long long value, int a, int b) {
    return static_cast<int>(value) + a + b;
}

void program_entry() {
    seen = narrow(wide, seen, seen);
    dos_terminate(0);
}
