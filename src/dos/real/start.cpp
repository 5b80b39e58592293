// Start-up of the .COM image: the registers and memory that the code
// expects, then the program's entry point (see com.ld for the layout).
#include "dos/entry.h"

// Symbols placed by the linker script.
extern "C" char __bss_start[], __bss_end[], __stack_end[];

// DOS enters at 100h with CS = DS = ES = SS = the PSP and SP near the end of
// the segment. DOS loads a .COM into any free block that holds its image,
// so before anything is written past the image, start-up checks that the
// block (PSP offset 2: the first segment past it) also holds the BSS and
// the stack; when it does not, it says so through DOS with its stack in the
// PSP's command tail area (SP may point past the block) and ends with
// return code 0. The code addresses through the full ESP, so all 32 bits
// are set; the BSS is cleared because DOS leaves whatever was in memory
// there. com_main never returns, so it is entered by a jump: a call would
// push a return address that nothing pops (and a 32-bit call, which the
// link refuses).
asm(R"(
    .section .text.com_start, "ax"
    .globl com_start
com_start:
    movw 2, %ax
    movw %cs, %dx
    subw %dx, %ax
    cmpw $__least_block_paragraphs, %ax
    jae 1f
    movw $0x100, %sp
    movw $com_short_of_memory, %dx
    movb $0x09, %ah
    int $0x21
    movw $0x4C00, %ax
    int $0x21
1:
    movl $__stack_end, %esp
    cld
    movl $__bss_start, %edi
    movl $__bss_end, %ecx
    subl %edi, %ecx
    xorb %al, %al
    rep stosb
    jmp com_main
com_short_of_memory:
    .ascii "*** ERROR ***  Insufficient memory\n\r$"
    .text
)");

// Called only from the start-up code above; the attributes keep its name
// for the asm even when the link optimizes across objects.
extern "C" [[noreturn, gnu::used, gnu::externally_visible]] void com_main() {
    program_entry();
}
