// far_memory of src/dos/dos.h: far reads in the arena, and far addresses of
// the program's own objects. The program's data live in host memory, not in
// the arena, so each object handed to near_to_far gets a slot, and its far
// address names the slot: the program's segment and an offset past
// everything the arena block holds there.
#include "host/dos/far_memory.h"

#include <stdio.h>
#include <stdlib.h>

#include "dos/dos.h"
#include "host/dos/controls.h"

namespace {

constexpr uint16_t first_slot_offset = 0xF000;
constexpr uint16_t slot_stride = 0x10;
constexpr int slot_count = 0x100;

const void* slots[slot_count];
int slots_used = 0;

}  // namespace

uint8_t far_read_byte(uint16_t segment, uint16_t offset) {
    const uint8_t* byte = host_far_address(segment, offset, 1);
    return byte ? *byte : 0;
}

uint16_t far_read_word(uint16_t segment, uint16_t offset) {
    const uint8_t* bytes = host_far_address(segment, offset, 2);
    return bytes ? static_cast<uint16_t>(bytes[0] | bytes[1] << 8) : 0;
}

FarPointer near_to_far(const void* object) {
    int slot = 0;
    while (slot < slots_used && slots[slot] != object) {
        ++slot;
    }
    if (slot == slots_used) {
        if (slots_used == slot_count) {
            // The program has a handful of such objects; this is a fault of
            // the host platform's caller, not a state a run can recover from.
            fprintf(stderr, "near_to_far: more than %d objects\n", slot_count);
            abort();
        }
        slots[slots_used++] = object;
    }
    return {static_cast<uint16_t>(first_slot_offset + slot * slot_stride), program_segment()};
}

const void* host_near_address(FarPointer pointer) {
    if (pointer.segment != program_segment() || pointer.offset < first_slot_offset ||
        (pointer.offset - first_slot_offset) % slot_stride != 0) {
        return nullptr;
    }
    const int slot = (pointer.offset - first_slot_offset) / slot_stride;
    return slot < slots_used ? slots[slot] : nullptr;
}
