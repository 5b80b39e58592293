// The host's conventional memory: a DOS arena of paragraphs with memory
// control blocks, reached through segment:offset addresses.
#pragma once

#include <stdint.h>

#include <string>

#include "dos/layouts.h"

// Host address of `length` bytes at segment:offset, or nullptr when any of
// them lies outside the arena.
uint8_t* host_far_address(uint16_t segment, uint16_t offset, uint32_t length);

// The object that near_to_far registered under `pointer`, or nullptr when
// the pointer was not made by near_to_far.
const void* host_near_address(FarPointer pointer);

// Lays the arena out afresh: the environment block `environment` (its bytes
// as DOS keeps them), then the program's block with its PSP, holding all the
// rest of conventional memory as DOS gives it to a .COM program. Blocks
// obtained before are gone.
void host_layout_arena(const std::string& environment);

// Segment of the first memory control block.
constexpr uint16_t arena_first_segment = 0x0800;
// Paragraphs from the PSP to the stack: the program image as the host counts
// it (PSP, code and data; the DOS build has about this size).
constexpr uint16_t program_image_paragraphs = 0x0200;
