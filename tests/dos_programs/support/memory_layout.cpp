// The memory layout and launch of the memory-measuring test programs.
#include "support/memory_layout.h"

namespace {

// The length byte, 0, comes first, then the CR that ends a DOS command tail.
char empty_tail[] = {0, '\r'};
Fcb blank_fcb = {0, {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}, {' ', ' ', ' '}, {}};

}  // namespace

uint16_t largest_free_block() {
    uint16_t largest = 0;
    // Meant to fail: the refusal is what fills in `largest`.
    const DosResult all = dos_allocate_memory(all_memory, &largest);
    if (!all.failed) {
        dos_release_memory(all.value);
        return all_memory;
    }
    return largest;
}

bool take_adjacent_blocks(const uint16_t* sizes, int count, uint16_t* blocks) {
    uint16_t ignored = 0;
    for (int i = 0; i < count; ++i) {
        // Taking the whole largest block and trimming it leaves the rest free right behind it, for
        // the next round to take. With sizes 100h and 1 and a first block at S, DOS's
        // one-paragraph headers put the others at S+101h and S+103h.
        const DosResult block = dos_allocate_memory(largest_free_block(), &ignored);
        if (block.failed || (i < count - 1 && dos_resize_memory(block.value, sizes[i]).failed)) {
            return false;
        }
        blocks[i] = block.value;
    }
    return true;
}

DosResult launch_with_empty_tail(const char* path) {
    // Environment 0 makes DOS copy the caller's.
    LaunchBlock block = {0, near_to_far(empty_tail), near_to_far(&blank_fcb),
                         near_to_far(&blank_fcb)};
    return launch_program(path, &block);
}
