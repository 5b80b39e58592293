// How the memory-measuring test programs lay out memory for a program they
// launch: blocks of their own cut one after another from the top of free
// memory, and the launch itself with an empty tail.
#pragma once

#include "dos/dos.h"

// Paragraphs of the small free block left first, for DOS's copy of the
// environment.
constexpr uint16_t environment_hole = 0x100;

// The most paragraphs a request can ask for: DOS answers it with the size
// of the largest free block.
constexpr uint16_t all_memory = 0xFFFF;

// The size of the largest free block, in paragraphs.
uint16_t largest_free_block();

// Takes `count` blocks, each cut from the largest free one so that each
// lies right after the one before (a block of DOS's own choosing, first
// fit, could fall into a small hole lower down), and resizes all but the
// last to `sizes`; the last keeps the rest. False when DOS refuses a step.
bool take_adjacent_blocks(const uint16_t* sizes, int count, uint16_t* blocks);

// Load and execute of `path` with an empty tail and blank FCBs.
DosResult launch_with_empty_tail(const char* path);
