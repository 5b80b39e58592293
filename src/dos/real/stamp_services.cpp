// stamp_services of src/dos/dos.h: date and time of an open file (5700h /
// 5701h) through INT 21h.
#include "dos/real/interrupt.h"

DosResult dos_get_file_stamp(uint16_t handle, FileStamp* stamp) {
    bool carry;
    uint16_t ax = 0x5700;
    uint16_t time, date;
    asm volatile(
        "pushl %%ebp\n\t"
        "int $0x21\n\t"
        "popl %%ebp"
        : "=@ccc"(carry), "+a"(ax), "+b"(handle), "=c"(time), "=d"(date)
        :
        : "esi", "edi", "memory");
    if (!carry) {
        stamp->time = time;
        stamp->date = date;
    }
    return {carry, ax};
}

DosResult dos_set_file_stamp(uint16_t handle, FileStamp stamp) {
    return dos_interrupt(0x5701, handle, stamp.time, stamp.date);
}
