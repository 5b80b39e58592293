// DOS memory blocks, program launch, return code of child and terminate.
#include "dos/real/interrupt.h"

DosResult dos_allocate_memory(uint16_t paragraphs, uint16_t* largest) {
    bool carry;
    uint16_t ax = 0x4800;
    asm volatile("int $0x21" : "=@ccc"(carry), "+a"(ax), "+b"(paragraphs) : : "memory");
    if (carry && ax == error_insufficient_memory) {
        *largest = paragraphs;
    }
    return {carry, ax};
}

// Release and resize take the block in ES, which the compiled code expects
// to equal DS: it is set for the call only.
static DosResult block_call(uint16_t function, uint16_t segment, uint16_t paragraphs) {
    bool carry;
    asm volatile(
        "pushw %%es\n\t"
        "movw %[segment], %%es\n\t"
        "int $0x21\n\t"
        "popw %%es"
        : "=@ccc"(carry), "+a"(function), "+b"(paragraphs)
        : [segment] "d"(segment)
        : "memory");
    return {carry, function};
}

DosResult dos_release_memory(uint16_t segment) {
    return block_call(0x4900, segment, 0);
}

DosResult dos_resize_memory(uint16_t segment, uint16_t paragraphs) {
    return block_call(0x4A00, segment, paragraphs);
}

// Where the stack stood before load and execute. DOS versions before 3
// return from it with every register but CS:IP destroyed, DS included, so
// these are reached through CS (which equals the program's DS).
[[gnu::used]] static uint16_t launch_saved_ss asm("launch_saved_ss");
[[gnu::used]] static uint32_t launch_saved_esp asm("launch_saved_esp");

DosResult launch_program(const char* path, LaunchBlock* block) {
    bool carry;
    uint16_t ax = 0x4B00;
    uint16_t dx = near_offset(path);
    uint16_t bx = near_offset(block);
    asm volatile(
        "pushl %%ebp\n\t"
        "pushw %%ds\n\t"
        "pushw %%es\n\t"
        "pushw %%ds\n\t"
        "popw %%es\n\t"
        "movw %%ss, %%cs:launch_saved_ss\n\t"
        "movl %%esp, %%cs:launch_saved_esp\n\t"
        "int $0x21\n\t"
        // Moving into SS holds off interrupts until after the next
        // instruction, so SS:ESP is never seen half restored.
        "movw %%cs:launch_saved_ss, %%ss\n\t"
        "movl %%cs:launch_saved_esp, %%esp\n\t"
        "popw %%es\n\t"
        "popw %%ds\n\t"
        "popl %%ebp"
        : "=@ccc"(carry), "+a"(ax), "+b"(bx), "+d"(dx)
        :
        : "ecx", "esi", "edi", "memory");
    return {carry, ax};
}

uint16_t dos_child_return_code() {
    return dos_call(0x4D00, 0).value;
}

void dos_terminate(uint8_t return_code) {
    asm volatile("int $0x21" : : "a"(static_cast<uint16_t>(0x4C00 | return_code)));
    __builtin_unreachable();
}
