// DOS services that only the tests' own DOS programs use; the program itself
// never needs them, so they are not in the seam (src/dos/dos.h).
#pragma once

#include "dos/dos.h"

// 4202h: move the file pointer to the end of the file, to append.
DosResult dos_seek_to_end(uint16_t handle);

// `count` bytes of `value` from segment:0 on (count at most FFFFh).
void far_fill(uint16_t segment, uint16_t count, uint8_t value);
