// Whole writes: a write(2) loop that goes on after partial writes and
// interrupted calls, for files, terminals and pipes alike.
#pragma once

#include <stddef.h>

// Writes `length` bytes of `data` to `descriptor`, retrying after EINTR and
// partial writes. Returns the number of bytes written: `length`, or fewer
// when a write failed (errno then says why; EIO when write wrote nothing
// and reported no error). Calls only write, so a signal handler may use it.
size_t write_all(int descriptor, const void* data, size_t length);
