// DOS file services: create, open, close, read, write, delete, date and
// time, and the directory search with its transfer address.
#include "dos/real/interrupt.h"

DosResult dos_create_file(const char* path, uint16_t attributes) {
    return dos_call(0x3C00, near_offset(path), attributes);
}

DosResult dos_open_file(const char* path, uint8_t access) {
    return dos_call(static_cast<uint16_t>(0x3D00 | access), near_offset(path));
}

DosResult dos_close_file(uint16_t handle) {
    return dos_interrupt(0x3E00, handle, 0, 0);
}

// Read and write move bytes between the file and segment:0; DS points at
// that segment for the call only, so nothing else may address memory here.
static DosResult transfer(uint16_t function, uint16_t handle, uint16_t segment, uint16_t count) {
    bool carry;
    asm volatile(
        "pushw %%ds\n\t"
        "movw %[segment], %%ds\n\t"
        "int $0x21\n\t"
        "popw %%ds"
        : "=@ccc"(carry), "+a"(function), "+b"(handle), "+c"(count)
        : [segment] "S"(segment), "d"(0)
        : "memory");
    return {carry, function};
}

DosResult dos_read_file(uint16_t handle, uint16_t segment, uint16_t count) {
    return transfer(0x3F00, handle, segment, count);
}

DosResult dos_write_file(uint16_t handle, uint16_t segment, uint16_t count) {
    return transfer(0x4000, handle, segment, count);
}

DosResult dos_delete_file(const char* path) {
    return dos_call(0x4100, near_offset(path));
}

DosResult dos_get_file_stamp(uint16_t handle, FileStamp* stamp) {
    bool carry;
    uint16_t ax = 0x5700;
    uint16_t time, date;
    asm volatile("int $0x21"
                 : "=@ccc"(carry), "+a"(ax), "+b"(handle), "=c"(time), "=d"(date)
                 :
                 : "memory");
    if (!carry) {
        stamp->time = time;
        stamp->date = date;
    }
    return {carry, ax};
}

DosResult dos_set_file_stamp(uint16_t handle, FileStamp stamp) {
    return dos_interrupt(0x5701, handle, stamp.time, stamp.date);
}

void dos_set_transfer_address(FindRecord* record) {
    dos_call(0x1A00, near_offset(record));
}

// 2Fh returns the address in ES:BX; the program only ever selects records
// of its own segment, so the offset is the near address.
FindRecord* dos_get_transfer_address() {
    uint16_t ax = 0x2F00;
    uint16_t offset;
    asm volatile(
        "pushw %%es\n\t"
        "int $0x21\n\t"
        "popw %%es"
        : "+a"(ax), "=b"(offset)
        :
        : "memory");
    return reinterpret_cast<FindRecord*>(static_cast<uintptr_t>(offset));
}

DosResult dos_find_first(const char* pattern, uint16_t attributes) {
    return dos_call(0x4E00, near_offset(pattern), attributes);
}

DosResult dos_find_next() {
    return dos_call(0x4F00, 0);
}
