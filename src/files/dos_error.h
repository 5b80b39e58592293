// The program's one error report: "*** ERROR ***  ", the DOS message of the
// code, and the line end.
#pragma once

#include <stdint.h>

void report_dos_error(uint16_t code);

// The message of a DOS error code; "Unknown error" for a code without one.
const char* dos_error_message(uint16_t code);
