# BREAKIN execs match mask count kind: a resident test program that plays
# the user who presses Ctrl-C or Ctrl-Break at a chosen moment. It hooks
# INT 21h and stays resident; once `execs` programs have been started after
# it (4B00h calls), it counts the calls of the last of them (and of its
# children) whose AX, masked with `mask`, equals `match`, and just before
# the `count`-th it puts the key in the BIOS keyboard buffer, where DOS
# finds it when it looks for Ctrl-C at the start of that very call (for C
# and B it sets BREAK ON, so that DOS looks at every call; for c and b it
# leaves BREAK as it is, and DOS looks only at its character calls). The
# first 4Ch call once it counts ends the counting for good, so a later
# program is never disturbed. The numbers are hexadecimal (upper case);
# kind is C or c (Ctrl-C: 2E03h into the buffer) or B or b (Ctrl-Break:
# the BIOS's break interrupt 1Bh, whose DOS handler marks the break).
    .code16
    .section .text.com_start, "ax"
    .globl com_start
com_start:
    jmp install

old_21: .long 0
execs:  .byte 0             # program starts (4B00h calls) still to come before counting
match:  .word 0
mask:   .word 0
count:  .word 0             # calls still to count; 0: done
kind:   .byte 0

hook:
    cmpb $0, %cs:execs
    jne waiting
    cmpw $0, %cs:count
    je chain
    cmpb $0x4C, %ah
    jne 1f
    movw $0, %cs:count
    jmp chain
1:
    pushw %ax
    andw %cs:mask, %ax
    cmpw %cs:match, %ax
    popw %ax
    jne chain
    decw %cs:count
    jnz chain
    pushw %ax
    pushw %cx
    cmpb $'B', %cs:kind
    jne 2f
    int $0x1B
    jmp 3f
2:
    movw $0x2E03, %cx
    movb $0x05, %ah
    int $0x16
3:
    popw %cx
    popw %ax
    jmp chain
waiting:
    cmpw $0x4B00, %ax
    jne chain
    decb %cs:execs
chain:
    ljmp *%cs:old_21
resident_end:

# A hexadecimal number at SI (blanks before it skipped) into DX; SI ends
# past the character that ended it.
read_hex:
    xorw %dx, %dx
1:
    lodsb
    cmpb $' ', %al
    je 1b
2:
    cmpb $'0', %al
    jb 4f
    subb $'0', %al
    cmpb $9, %al
    jbe 3f
    subb $'A' - '0' - 10, %al
3:
    shlw $4, %dx
    orb %al, %dl
    lodsb
    jmp 2b
4:
    ret

install:
    movw $0x81, %si
    call read_hex
    movb %dl, execs
    call read_hex
    movw %dx, match
    call read_hex
    movw %dx, mask
    call read_hex
    movw %dx, count
1:
    lodsb
    cmpb $' ', %al
    je 1b
    # The kind in upper case; a lower-case one leaves BREAK alone.
    movb %al, %ah
    andb $0xDF, %al
    movb %al, kind
    cmpb %al, %ah
    jne 5f
    # BREAK ON (3301h), so that DOS looks for Ctrl-C at every call.
    movw $0x3301, %ax
    movb $1, %dl
    int $0x21
5:
    movw $0x3521, %ax
    int $0x21
    movw %bx, old_21
    movw %es, old_21 + 2
    movw $0x2521, %ax
    movw $hook, %dx
    int $0x21
    # Keep the PSP and the code up to resident_end, in paragraphs.
    movw $resident_end + 15, %dx
    shrw $4, %dx
    movw $0x3100, %ax
    int $0x21
