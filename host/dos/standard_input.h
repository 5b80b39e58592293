// Standard input read by handle while it is redirected from a file: the
// host DOS's 3Fh and 4201h on handle 0 (file_services.cpp) take the bytes
// that its line input reads too (console_services.cpp).
#pragma once

#include <stdint.h>

// Standard input is a file to DOS (not a terminal, a device or a test's keys).
bool host_standard_input_is_file();
// The next byte of it; false at its end.
bool host_standard_input_read(uint8_t* byte);
// The byte read last is read again (4201h by -1); false when there is none.
bool host_standard_input_back();
