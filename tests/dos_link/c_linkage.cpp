// A function of C linkage written in assembly: the link has no record of
// its code, but the call that pushes its fourth argument is refused.
#include "dos/dos.h"
#include "dos/entry.h"

extern "C" void sample_c_function(int a, int b, int c, int d);
asm(R"(
    .text
sample_c_function:
    ret
)");

volatile int seen;

void program_entry() {
    sample_c_function(seen, seen, seen, seen);
    dos_terminate(0);
}
