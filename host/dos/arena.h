// The host's conventional memory (arena.cpp): a DOS arena of paragraphs with
// memory control blocks, kept in the arena's own bytes, and DOS's rules for
// its blocks. The controls tests use are in controls.h.
#pragma once

#include <stdint.h>

#include "dos/dos.h"

// Allocate (first fit), release and resize on the chain, with DOS's results
// (error 7 for a damaged chain, 8 with the largest free block, 9 for a
// segment that is no block). Planned faults are the caller's.
DosResult host_arena_allocate(uint16_t paragraphs, uint16_t* largest);
DosResult host_arena_release(uint16_t segment);
DosResult host_arena_resize(uint16_t segment, uint16_t paragraphs);

// Segment of the program's PSP, the start of its block.
uint16_t host_arena_psp_segment();
