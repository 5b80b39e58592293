// A clone whose parameters are not those its name shows: IPA-SRA passes the
// two fields in place of the pointer, so stop(int, int, Pair const*)
// [clone .isra.0] takes four registers' worth and reads one from the stack.
// At -Oz IPA-SRA replaces a pointer with at most one register's worth; the
// function is optimized for speed here, where it may take two.
#include "dos/dos.h"
#include "dos/entry.h"

struct Pair {
    int first, second;
};

volatile int seen;

[[noreturn, gnu::noinline, gnu::optimize("O2")]] static void stop(int a, int b, const Pair* pair) {
    seen = a + b + pair->first + pair->second;
    dos_terminate(0);
}

void program_entry() {
    const Pair pair = {seen, seen};
    stop(seen, seen, &pair);
}
