// A frame pointer without a VLA (alloca): the function ends in leave.
#include "dos/dos.h"
#include "dos/entry.h"

volatile int seen;

[[gnu::noinline]] int sum(int count) {
    char* bytes = static_cast<char*>(__builtin_alloca(count));
    for (int index = 0; index < count; ++index) {
        bytes[index] = static_cast<char>(seen);
    }
    return bytes[count - 1];
}

void program_entry() {
    seen = sum(seen + 1);
    dos_terminate(0);
}
