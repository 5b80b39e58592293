// break_services of src/dos/dos.h: the program's INT 23h and INT 24h
// handlers and their installation. The handlers are interrupt routines, so
// they are written in assembly; DOS's own INT 24h handler is reached
// through its copy in the PSP (12h), which DOS puts back when the program
// ends, as it does the INT 23h one (0Eh).
#include "dos/real/interrupt.h"

// Both handlers act only while this program is the current process (51h,
// which DOS answers without its stack, so also inside INT 24h). While a
// program the flow started runs, DOS's own handlers (the PSP copies) get
// the Ctrl-C or the critical error, as they would had nothing been put in:
// a child that puts in no handler of its own sees DOS's handling.
//
// break_handler: a Ctrl-C or Ctrl-Break is passed over: IRET, and DOS goes
// on with the call it interrupted.
//
// critical_error_handler: DOS's own handler asks; its answer in AL stays
// when it is 1 (Retry), any other becomes 3 (Fail: DOS 3.1 and later fail
// the call).
//
// pass_over_breaks: the INT 23h vector (0000:008Ch) written straight, with
// interrupts off as DOS's 2523h writes it: a 2523h call would itself be a
// call at which DOS looks for Ctrl-C (MS-DOS with BREAK ON), and end the
// run before the handler is in. ES is kept (the compiled code takes it for
// DS).
//
// guard_flow: 2524h with DS:DX at the critical-error handler (DS = CS).
asm(R"(
    .section .text.break_services, "ax"
# ZF set when the current process is this program; every register kept.
current_is_this:
    pushw %ax
    pushw %bx
    movb $0x51, %ah
    int $0x21
    movw %cs, %ax
    cmpw %bx, %ax
    popw %bx
    popw %ax
    ret

critical_error_handler:
    pushf
    lcall *%cs:0x12
    call current_is_this
    jne 1f
    cmpb $1, %al
    je 1f
    movb $3, %al
1:
    iret

break_handler:
    call current_is_this
    je 1b
    ljmp *%cs:0x0E

    .globl _Z16pass_over_breaksv
_Z16pass_over_breaksv:
    pushw %es
    xorw %ax, %ax
    movw %ax, %es
    cli
    movw $break_handler, %es:0x8C
    movw %cs, %es:0x8E
    sti
    popw %es
    ret

    .globl _Z10guard_flowv
_Z10guard_flowv:
    movw $0x2524, %ax
    movw $critical_error_handler, %dx
    int $0x21
    ret
    .text
)");
