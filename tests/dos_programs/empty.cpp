// EMPTY: a program that does nothing and ends with return code 0, the
// benchmarks' baseline for what DOS spends loading and ending a program.
#include "dos/dos.h"
#include "dos/entry.h"

void program_entry() {
    dos_terminate(0);
}
