// search_services of src/dos/dos.h: the transfer address (1Ah / 2Fh) and
// find first / find next (4Eh / 4Fh) through INT 21h.
#include "dos/real/interrupt.h"

void dos_set_transfer_address(FindRecord* record) {
    dos_call(0x1A00, near_address(record));
}

// 2Fh returns the address in ES:BX; the program only ever selects records
// of its own segment, so the offset is the near address.
FindRecord* dos_get_transfer_address() {
    uint16_t ax = 0x2F00;
    uint16_t offset;
    asm volatile(
        "pushw %%es\n\t"
        "pushl %%ebp\n\t"
        "int $0x21\n\t"
        "popl %%ebp\n\t"
        "popw %%es"
        : "+a"(ax), "=b"(offset)
        :
        : "ecx", "edx", "esi", "edi", "memory");
    return reinterpret_cast<FindRecord*>(static_cast<uintptr_t>(offset));
}

DosResult dos_find_first(const char* pattern, uint16_t attributes) {
    return dos_call(0x4E00, near_address(pattern), attributes);
}

DosResult dos_find_next() {
    return dos_call(0x4F00, 0);
}
