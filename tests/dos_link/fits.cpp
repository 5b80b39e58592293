// Keeps every rule, each as close to its limit as it goes: three registers
// of arguments, whatever their kind. The checks must let it through.
#include "dos/dos.h"
#include "dos/entry.h"

template <typename First, typename Second>
struct Pair {
    First first;
    Second second;
};

struct Twelve {
    int a, b, c;
};

volatile int seen;
volatile long long wide;

[[gnu::noinline]] int add_three(int a, int b, int c) {
    return a + b + c;
}

// A function-pointer parameter and template arguments: their commas are
// not parameters.
[[gnu::noinline]] int apply(int (*operation)(int, int, int), const Pair<int, int>* pair) {
    return operation == nullptr ? 0 : pair->first + pair->second;
}

// An 8-byte struct (two registers) and an int.
template <typename Value>
[[gnu::noinline]] Value larger(Pair<Value, Value> pair, Value floor) {
    return pair.first > pair.second ? pair.first : (pair.second > floor ? pair.second : floor);
}

// 64 bits (two registers) and an int.
[[gnu::noipa]] int narrow(long long value, int a) {
    return static_cast<int>(value) + a;
}

// A struct of 12 bytes by value: three registers.
[[gnu::noipa]] int sum(Twelve value) {
    return value.a + value.b + value.c;
}

// A struct of 12 bytes returned: the hidden pointer and two parameters.
[[gnu::noipa]] Twelve make(int a, int b) {
    return {a, b, a};
}

// `this` and two parameters.
struct Counter {
    int total;
    [[gnu::noipa]] void add(int a, int b) { total += a + b; }
};

// C linkage and three parameters.
extern "C" [[gnu::noipa]] int sample_c_function(int a, int b, int c) {
    return a + b + c;
}

// A clone of IPA-SRA (optimized for speed, see clone.cpp): the pointer
// becomes its two fields, three registers with the int.
[[gnu::noinline, gnu::optimize("O2")]] static int total(int a, const Pair<int, int>* pair) {
    return a + pair->first + pair->second;
}

// Never returns: three registers of arguments.
[[noreturn, gnu::noipa]] void stop(long long value, int a) {
    seen = static_cast<int>(value) + a;
    dos_terminate(0);
}

void program_entry() {
    const Pair<int, int> pair = {seen, 2};
    Counter counter = {seen};
    counter.add(seen, 1);
    seen = add_three(seen, 2, 3) + apply(add_three, &pair) + larger(pair, 1) + narrow(wide, seen) +
           sum(Twelve{seen, 1, seen}) + make(seen, 2).c + counter.total +
           sample_c_function(seen, 1, 2) + total(seen, &pair);
    stop(wide, seen);
}
