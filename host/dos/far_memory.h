// The far addresses that near_to_far hands out (far_memory.cpp), read back.
#pragma once

#include "dos/layouts.h"

// The object that near_to_far registered under `pointer`, or nullptr when
// the pointer was not made by near_to_far.
const void* host_near_address(FarPointer pointer);
