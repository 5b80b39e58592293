// A variable-length array: its frame pointer is restored by leave, which
// pops four bytes where a 16-bit call pushed two. Refused by the compiler.
#include "dos/dos.h"
#include "dos/entry.h"

volatile int seen;

[[gnu::noinline]] int sum(int count) {
    char bytes[count];
    for (int index = 0; index < count; ++index) {
        bytes[index] = static_cast<char>(seen);
    }
    return bytes[count - 1];
}

void program_entry() {
    seen = sum(seen + 1);
    dos_terminate(0);
}
