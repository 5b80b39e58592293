// A struct of 16 bytes by value: four registers' worth, so it travels on
// the stack, read by a function that never returns.
#include "dos/dos.h"
#include "dos/entry.h"

struct Sixteen {
    int a, b, c, d;
};

volatile int seen;

[[noreturn, gnu::noipa]] void stop(Sixteen value) {
    seen = value.a + value.d;
    dos_terminate(0);
}

void program_entry() {
    stop(Sixteen{seen, 1, 2, seen});
}
