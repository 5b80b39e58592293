// Runs many independent checks in worker processes (each run of the program
// forks again, so processes, not threads, keep every run single-threaded).
#pragma once

#include <functional>
#include <string>
#include <vector>

struct CheckFailure {
    int index;
    std::string message;
};

// Calls `check(index)` for every index from 0 to count - 1, spread over
// `workers` processes; brings back the non-empty messages, and one for
// each worker that died before it finished.
std::vector<CheckFailure> run_checks(int count, int workers,
                                     const std::function<std::string(int)>& check);

// As many workers as the machine has processors, at most eight.
int default_workers();
