// A member function of three parameters: `this` is the fourth.
#include "dos/dos.h"
#include "dos/entry.h"

struct Counter {
    int total;
    [[gnu::noinline]] void add(int a, int b, int c) { total += a + b + c; }
};

volatile int seen;

void program_entry() {
    Counter counter = {seen};
    counter.add(seen, seen, seen);
    seen = counter.total;
    dos_terminate(0);
}
