// process_services of src/dos/dos.h: load and execute (4B00h), terminate
// (4Ch), the end DOS gives a program at a Ctrl-C, and return code of child
// (4Dh) through INT 21h, and the program's segment and stack as the .COM
// layout (com.ld) places them.
#include "dos/real/active_page.h"
#include "dos/real/interrupt.h"

// Where the stack stood before load and execute (ESP, then SS, as LSS reads
// them). DOS versions before 3 return from it with every register but CS:IP
// destroyed, DS included, so it is reached through CS (which equals the
// program's DS, and ES).
[[gnu::used]] static uint16_t launch_saved_stack[3] asm("launch_saved_stack");

DosResult launch_program(const char* path, LaunchBlock* block) {
    uint32_t result;
    uint16_t dx = near_offset(path);
    uint16_t bx = near_offset(block);
    // ES:BX is the block: ES is DS here, as everywhere in the compiled code
    // (its string instructions write through ES).
    // The result as a DosResult is laid out: failed (the carry) in AL, AX
    // in the top half.
    asm volatile(
        "pushl %%ebp\n\t"
        "movw $0x4B00, %%ax\n\t"
        "movl %%esp, %%cs:launch_saved_stack\n\t"
        "movw %%ss, %%cs:launch_saved_stack+4\n\t"
        "int $0x21\n\t"
        "lss %%cs:launch_saved_stack, %%esp\n\t"
        "pushw %%cs\n\t"
        "popw %%ds\n\t"
        "pushw %%cs\n\t"
        "popw %%es\n\t"
        "popl %%ebp\n\t"
        "pushw %%ax\n\t"
        "setc %%al\n\t"
        "pushw %%ax\n\t"
        "popl %%eax"
        : "=a"(result), "+d"(dx), "+b"(bx)
        :
        : "cc", "ecx", "esi", "edi", "memory");
    // The child may have made another page active.
    forget_active_page();
    return __builtin_bit_cast(DosResult, result);
}

uint16_t dos_child_return_code() {
    return dos_call(0x4D00, 0).value;
}

void dos_terminate(uint8_t return_code) {
    asm volatile("int $0x21" : : "a"(static_cast<uint16_t>(0x4C00 | return_code)));
    __builtin_unreachable();
}

// DOS's own Ctrl-C handler (INT 23h) must not be called by a program; this
// does what it does: the echo, and an end with return code 0.
void dos_ctrl_c_exit() {
    dos_call(0x0900, near_address("^C\r\n$"));
    dos_terminate(0);
}

// Placed by the linker script.
extern "C" char __stack_start[];

uint16_t program_segment() {
    uint16_t segment;
    asm("movw %%cs, %0" : "=r"(segment));
    return segment;
}

uint16_t stack_segment() {
    return static_cast<uint16_t>(program_segment() +
                                 reinterpret_cast<uintptr_t>(__stack_start) / 16);
}
