// The faults that tests plan (controls.h), as the seam's calls meet them.
#pragma once

#include <stdint.h>

#include "host/dos/controls.h"

// Counts one call of `call`. Returns true when a test asked for this call to
// fail; *code then holds the DOS error code (0 asks for a short write).
bool host_fault_due(HostCall call, uint16_t* code);
