// A function of C linkage: its symbol carries no parameter list to count.
#include "dos/dos.h"
#include "dos/entry.h"

volatile int seen;

extern "C" [[gnu::noinline]] int sample_c_function(int value) {
    return value + 1;
}

void program_entry() {
    seen = sample_c_function(seen);
    dos_terminate(0);
}
