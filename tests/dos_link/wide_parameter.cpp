// Three parameters, but one of 64 bits takes two registers: the third
// travels on the stack. The function never returns, so no "ret N" shows it
// in the image; the link's record of its code does.
#include "dos/dos.h"
#include "dos/entry.h"

volatile long long wide;
volatile int seen;

[[noreturn, gnu::noipa]] void stop(long long value, int a, int b) {
    seen = static_cast<int>(value) + a + b;
    dos_terminate(0);
}

void program_entry() {
    stop(wide, seen, seen);
}
