// A 32-bit call through memory with a displacement (66 ff 50 04: calll
// *4(%eax)), as a call through a table of function pointers would be.
#include "dos/dos.h"
#include "dos/entry.h"

void program_entry() {
    asm volatile("calll *4(%eax)");
    dos_terminate(0);
}
