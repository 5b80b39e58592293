// Start-up of the .COM image and the two addresses of the process that
// follow from its layout (see com.ld).
#include "dos/dos.h"
#include "setup/program.h"

// Symbols placed by the linker script.
extern "C" char __bss_start[], __bss_end[], __stack_start[], __stack_end[];

// DOS enters at 100h with CS = DS = ES = SS = the PSP and SP near the end of
// the segment. The code addresses through the full ESP, so all 32 bits are
// set; the BSS is cleared because DOS leaves whatever was in memory there.
asm(R"(
    .section .text.com_start, "ax"
    .globl com_start
com_start:
    movl $__stack_end, %esp
    cld
    movl $__bss_start, %edi
    movl $__bss_end, %ecx
    subl %edi, %ecx
    xorb %al, %al
    rep stosb
    calll com_main
    .text
)");

// Called only from the start-up code above; the attributes keep its name
// for the asm even when the link optimizes across objects.
extern "C" [[noreturn, gnu::used, gnu::externally_visible]] void com_main() {
    program_entry();
}

uint16_t program_segment() {
    uint16_t segment;
    asm("movw %%cs, %0" : "=r"(segment));
    return segment;
}

uint16_t stack_segment() {
    return static_cast<uint16_t>(program_segment() +
                                 reinterpret_cast<uintptr_t>(__stack_start) / 16);
}
