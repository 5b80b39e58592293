// A struct of 12 bytes returned by value comes back through a hidden
// pointer, which takes the first register: the third parameter travels on
// the stack.
#include "dos/dos.h"
#include "dos/entry.h"

struct Twelve {
    int a, b, c;
};

volatile int seen;

[[gnu::noipa]] Twelve make(int a, int b, int c) {
    return {a, b, c};
}

void program_entry() {
    seen = make(seen, seen, seen).c;
    dos_terminate(0);
}
