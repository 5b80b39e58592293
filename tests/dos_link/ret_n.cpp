// A return that pops its arguments (c2: ret N), written by hand: the
// compiler's own are refused before the image is looked at.
#include "dos/dos.h"
#include "dos/entry.h"

extern "C" void sample_pop_return();
asm(R"(
    .text
sample_pop_return:
    ret $2
)");

void program_entry() {
    sample_pop_return();
    dos_terminate(0);
}
