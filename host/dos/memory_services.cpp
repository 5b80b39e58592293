// memory_services of src/dos/dos.h: allocate, release and resize (48h to
// 4Ah), each a planned fault or else the arena's answer (arena.cpp).
#include "dos/dos.h"
#include "host/dos/arena.h"
#include "host/dos/controls.h"
#include "host/dos/faults.h"

DosResult dos_allocate_memory(uint16_t paragraphs, uint16_t* largest) {
    uint16_t code;
    if (host_fault_due(HostCall::Allocate, &code)) {
        if (code == dos_error::insufficient_memory) {
            *largest = host_largest_free_block();
        }
        return {true, code};
    }
    return host_arena_allocate(paragraphs, largest);
}

DosResult dos_release_memory(uint16_t segment) {
    if (const auto failure = host_planned_failure(HostCall::Release)) {
        return *failure;
    }
    return host_arena_release(segment);
}

DosResult dos_resize_memory(uint16_t segment, uint16_t paragraphs) {
    if (const auto failure = host_planned_failure(HostCall::Resize)) {
        return *failure;
    }
    return host_arena_resize(segment, paragraphs);
}
