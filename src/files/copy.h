// Copying one file, byte for byte and with its date and time, through a
// buffer taken from DOS for the length of the call.
#pragma once

#include <stdint.h>

enum class CopyMode : uint8_t {
    Always,   // whatever the destination holds
    IfNewer,  // only when the destination is missing or has an older stamp
};

// Copies `source` to `destination`, or to standard output when the
// destination is exactly "CON". Returns whether the copy was completed.
// A copy that fails part way, or whose destination could not be closed,
// leaves no destination behind; only failures of the memory services are
// reported on the screen.
bool copy_file(const char* source, const char* destination, CopyMode mode);
