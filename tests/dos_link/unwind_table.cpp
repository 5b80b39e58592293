// An unwind table (.eh_frame): the function's call frame information,
// written by hand since the DOS flags make the compiler emit none.
#include "dos/dos.h"
#include "dos/entry.h"

extern "C" void sample_described();
asm(R"(
    .text
sample_described:
    .cfi_startproc
    ret
    .cfi_endproc
)");

void program_entry() {
    sample_described();
    dos_terminate(0);
}
