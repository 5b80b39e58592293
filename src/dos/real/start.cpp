// Start-up of the .COM image: the registers and memory that the code
// expects, then the program's entry point (see com.ld for the layout).
#include "dos/entry.h"

// Symbols placed by the linker script.
extern "C" char __bss_start[], __bss_end[], __stack_end[];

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
