// Keeps every rule: three parameters at most, a function-pointer parameter
// and template arguments whose commas are not parameters. The checks must
// let it through.
#include "dos/dos.h"
#include "dos/entry.h"

template <typename First, typename Second>
struct Pair {
    First first;
    Second second;
};

[[gnu::noinline]] int add_three(int a, int b, int c) {
    return a + b + c;
}

[[gnu::noinline]] int apply(int (*operation)(int, int, int), const Pair<int, int>* pair) {
    return operation == nullptr ? 0 : pair->first + pair->second;
}

template <typename Value>
[[gnu::noinline]] Value larger(Pair<Value, Value> pair, Value floor) {
    return pair.first > pair.second ? pair.first : (pair.second > floor ? pair.second : floor);
}

volatile int seen;

void program_entry() {
    const Pair<int, int> pair = {seen, 2};
    seen = add_three(seen, 2, 3) + apply(add_three, &pair) + larger(pair, 1);
    dos_terminate(0);
}
