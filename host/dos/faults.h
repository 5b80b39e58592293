// The faults that tests plan (controls.h), as the seam's calls meet them.
#pragma once

#include <stdint.h>

#include <optional>

#include "dos/dos.h"

#include "host/dos/controls.h"

// Counts one call of `call`. Returns true when a test asked for this call to
// fail; *code then holds the DOS error code (0 asks for a short write).
bool host_fault_due(HostCall call, uint16_t* code);

// The same for a call whose planned fault is a plain failure: the failed
// result to return at once, or nothing.
std::optional<DosResult> host_planned_failure(HostCall call);
