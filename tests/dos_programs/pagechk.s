# PAGECHK: a resident test program that makes teletype output (INT 10h,
# function 0Eh) need BH to name the active page, as the first IBM PC BIOSes
# do: a character written with any other page in BH shows as "?". (The VGA
# BIOS of qemu writes on the active page whatever BH says, and so does
# DOSBox, so without it a wrong page would not show.) It hooks INT 10h and
# stays resident.
    .code16
    .section .text.com_start, "ax"
    .globl com_start
com_start:
    jmp install

old_10: .long 0

hook:
    cmpb $0x0E, %ah
    jne chain
    pushw %ds
    pushw %ax
    movw $0x40, %ax
    movw %ax, %ds
    # The active page, in the BIOS data area at 0040:0062.
    cmpb %bh, 0x62
    popw %ax
    popw %ds
    je chain
    movb $'?', %al
chain:
    ljmp *%cs:old_10
resident_end:

install:
    movw $0x3510, %ax
    int $0x21
    movw %bx, old_10
    movw %es, old_10 + 2
    movw $0x2510, %ax
    movw $hook, %dx
    int $0x21
    # Keep the PSP and the code up to resident_end, in paragraphs.
    movw $resident_end + 15, %dx
    shrw $4, %dx
    movw $0x3100, %ax
    int $0x21
