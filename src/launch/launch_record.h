// What load and execute is given for every program the launcher starts: the
// one EXEC parameter block, and FCB 1 and FCB 2 filled from the tail.
#pragma once

#include "dos/layouts.h"

constexpr uint8_t tail_text_limit = tail_area_size - 1;

extern LaunchBlock launch_block;
// FCB 1 and FCB 2.
extern Fcb launch_fcbs[2];

// Fills FCB 1 and FCB 2 from the names of a CR-terminated tail text. The
// text is read up to its CR and never past the tail area.
void parse_tail_names(const char* text);

// Points the block at the utility's environment, at the counted tail whose
// length byte is `counted_tail`, and at FCB 1 and FCB 2.
void point_launch_block(const char* counted_tail);

// Fetches the return code word of the last child (function 4Dh: code in
// the low byte, termination type in the high byte) and keeps it.
void record_return_code();
// The word kept by the last record_return_code; 0 before the first.
uint16_t last_return_code();
