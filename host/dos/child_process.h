// The host process behind a DOS child (child_process.cpp).
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "host/dos/controls.h"

// Starts `program` (a host path) for `launch` with the DOS environment's
// entries, and waits for its end. Returns 0 with its return code word (a
// child ended by a signal gives type 1 and the signal), or DOS's error code
// when it could not be started.
uint16_t host_run_child(const std::string& program, const HostLaunch& launch,
                        const std::vector<std::string>& environment, uint16_t* return_code);
