// break_services of src/dos/dos.h: the program's INT 23h and INT 24h
// handlers and their installation (2523h, 2524h). The handlers are
// interrupt routines, so they are written in assembly; DOS's own INT 24h
// handler is reached through its copy in the PSP (12h), which DOS puts back
// when the program ends, as it does the INT 23h one (0Eh).
#include "dos/real/interrupt.h"

// break_handler: a Ctrl-C or Ctrl-Break is passed over: IRET, and DOS goes
// on with the call it interrupted, also while a program the flow started
// runs, unless that program puts in a handler of its own (COMMAND.COM,
// which runs RENAME, does).
//
// critical_error_handler: DOS's own handler asks; its answer in AL stays
// when it is 1 (Retry), any other becomes 3 (Fail: DOS 3.1 and later fail
// the call). A child that puts in no handler of its own meets the same
// (COMMAND.COM puts in its own).
//
// guard_flow: 2523h and 2524h with DS:DX at each handler (DS = CS).
asm(R"(
    .section .text.break_services, "ax"
critical_error_handler:
    pushf
    lcall *%cs:0x12
    cmpb $1, %al
    je 1f
    movb $3, %al
1:
break_handler:
    iret

    .globl _Z10guard_flowv
_Z10guard_flowv:
    movw $0x2523, %ax
    movw $break_handler, %dx
    int $0x21
    movb $0x24, %al
    movw $critical_error_handler, %dx
    int $0x21
    ret
    .text
)");
