// The host process behind a DOS child (child_process.cpp).
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "host/dos/controls.h"

// A program to start: a host executable, or a built-in one (`entry` set),
// run in a forked child as if `path` had been started by exec.
struct HostProgram {
    std::string path;
    HostProgramEntry entry;
};

// Starts `program` for `launch` with the DOS environment's entries, and
// waits for its end. Returns 0 with its return code word (a child ended by
// a signal gives type 1 and the signal), or DOS's error code when it could
// not be started.
uint16_t host_run_child(const HostProgram& program, const HostLaunch& launch,
                        const std::vector<std::string>& environment, uint16_t* return_code);
