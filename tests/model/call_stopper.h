// A run of a program ended at its N-th file-system call, in whichever of its
// processes makes it (call_stopper.cpp): the program runs traced (ptrace,
// following every fork), its file-system calls counted in the order they
// are made. A file-system call names a path (open, stat, rename, link,
// unlink, readlink, getcwd, ...) or works on a descriptor of a file or a
// folder (read, write, fsync, close, getdents, flock, ...); calls on pipes
// and terminals are not counted, so that a parent polling its child's
// output does not move the count.
#pragma once

#include <string>
#include <vector>

struct StopPlan {
    std::string program;  // run as this path, no arguments
    std::string folder;   // its current directory
    std::string input;    // a file read as standard input
    std::string output;   // standard output and error go here
    std::vector<std::string> environment;
    int stop_at = 0;  // the call to stop at, from 1; 0: none
    // SIGKILL: every process of the run is killed before the call is made.
    // Another signal goes to the program's own process at that call, which
    // then goes on, the signal to be taken as the kernel delivers it.
    int signal_number = 0;
};

struct StoppedRun {
    bool traced = false;   // the program could be started under ptrace
    int calls = 0;         // file-system calls counted (all of them, unless stopped)
    bool stopped = false;  // the call to stop at came
    int status = -1;       // the program's own wait status
};

// Runs the plan to its end: every process of the run has ended.
StoppedRun run_stopped_at_call(const StopPlan& plan);
