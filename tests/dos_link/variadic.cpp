// A variadic function: all its arguments, the named ones too, are on the
// stack.
#include "dos/dos.h"
#include "dos/entry.h"

volatile int seen;

[[gnu::noipa]] int sum_of(int count, ...) {
    __builtin_va_list arguments;
    __builtin_va_start(arguments, count);
    int sum = 0;
    for (int index = 0; index < count; ++index) {
        sum += __builtin_va_arg(arguments, int);
    }
    __builtin_va_end(arguments);
    return sum;
}

void program_entry() {
    seen = sum_of(1, seen);
    dos_terminate(0);
}
