// Fault injection for the host platform's services (see controls.h).
#pragma once

#include <stdint.h>

#include "platform/controls.h"

// Counts one call of `call`. Returns true when a test asked for this call to
// fail; *code then holds the DOS error code (0 asks for a short write).
bool host_fault_due(HostCall call, uint16_t* code);
