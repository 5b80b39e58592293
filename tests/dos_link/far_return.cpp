// A direct 32-bit call (66 e8) and a 32-bit return (66 c3), as a hand-written
// "calll" and "retl" would make them.
#include "dos/dos.h"
#include "dos/entry.h"

extern "C" void sample_return32();
asm(R"(
    .text
sample_return32:
    retl
)");

void program_entry() {
    asm volatile("calll sample_return32");
    dos_terminate(0);
}
