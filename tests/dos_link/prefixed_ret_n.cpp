// A return that pops its arguments after an operand-size prefix (66 c2:
// retl $4), which pops a return address of four bytes as well.
#include "dos/dos.h"
#include "dos/entry.h"

extern "C" void sample_pop_return();
asm(R"(
    .text
sample_pop_return:
    retl $4
)");

void program_entry() {
    sample_pop_return();
    dos_terminate(0);
}
