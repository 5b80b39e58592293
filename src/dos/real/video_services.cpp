// video_services of src/dos/dos.h: BIOS video (INT 10h), its calls under
// the register contract of interrupt.h. Some BIOSes destroy BP when they
// scroll or set a mode, one more reason it is saved around every call.
#include "dos/real/active_page.h"
#include "dos/real/interrupt.h"

// One INT 10h call; returns AX and BX as the BIOS left them (BX high byte
// in the high half of the result).
static uint32_t video_call(uint16_t ax, uint16_t bx, uint16_t dx) {
    asm volatile(
        "pushl %%ebp\n\t"
        "int $0x10\n\t"
        "popl %%ebp"
        : "+a"(ax), "+b"(bx), "+d"(dx)
        :
        : "ecx", "esi", "edi", "memory");
    return static_cast<uint32_t>(bx) << 16 | ax;
}

// The same for the functions that take nothing but AX (0Fh, 00h): BX and
// DX are left for the BIOS to change, with nothing to load.
static uint32_t video_call(uint16_t ax) {
    uint16_t bx;
    asm volatile(
        "pushl %%ebp\n\t"
        "int $0x10\n\t"
        "popl %%ebp"
        : "+a"(ax), "=b"(bx)
        :
        : "ecx", "edx", "esi", "edi", "memory");
    return static_cast<uint32_t>(bx) << 16 | ax;
}

// Function 0Fh: AL = mode, BH = active page.
static uint32_t video_state() {
    return video_call(0x0F00);
}

uint16_t teletype_page_and_colour;

// Function 0Eh with BX as last read; when it is unread, function 0Fh reads
// the active page (BH) first, and BL is the colour used in graphics modes:
// light grey, as text shows. Written out: the character stays in AL across
// the first call (the compiler would keep it on the stack), and AH is set
// in place, with no widening of AL.
void bios_teletype(uint8_t character) {
    uint16_t bx;
    asm volatile(
        "movw %[cache], %%bx\n\t"
        "testw %%bx, %%bx\n\t"
        "jnz 1f\n\t"
        "movb $0x0F, %%ah\n\t"
        "pushw %%ax\n\t"
        "pushl %%ebp\n\t"
        "int $0x10\n\t"
        "popl %%ebp\n\t"
        "popw %%ax\n\t"
        "movb $0x07, %%bl\n\t"
        "movw %%bx, %[cache]\n"
        "1:\n\t"
        "movb $0x0E, %%ah\n\t"
        "pushl %%ebp\n\t"
        "int $0x10\n\t"
        "popl %%ebp"
        : "+a"(character), "=&b"(bx), [cache] "+m"(teletype_page_and_colour)
        :
        : "ecx", "edx", "esi", "edi", "memory");
}

void bios_set_cursor(uint8_t row, uint8_t column) {
    video_call(0x0200, 0, static_cast<uint16_t>(row << 8 | column));
}

uint8_t bios_get_video_mode() {
    return static_cast<uint8_t>(video_state());
}

void bios_set_video_mode(uint8_t mode) {
    video_call(mode);
    forget_active_page();
}
