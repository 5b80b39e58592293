// An image past the size target (8 KiB of data kept in the file).
#include "dos/dos.h"
#include "dos/entry.h"

volatile char bytes[8192] = {1};

void program_entry() {
    bytes[0] = 2;
    dos_terminate(0);
}
