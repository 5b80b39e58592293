// What the program keeps about its own process for the whole run.
#pragma once

#include <stdint.h>

// Segment of the program's environment block, as read from its PSP at
// start-up; the launcher searches it and hands it to every child.
uint16_t environment_segment();
void keep_environment_segment(uint16_t segment);
