// file_services of src/dos/dos.h: create, open, close, read, write, delete
// and move the file pointer (3Ch to 42h) through INT 21h.
#include "dos/real/interrupt.h"

DosResult dos_create_file(const char* path, uint16_t attributes) {
    return dos_call(0x3C00, near_address(path), attributes);
}

DosResult dos_open_file(const char* path, uint8_t access) {
    return dos_call(static_cast<uint16_t>(0x3D00 | access), near_address(path));
}

DosResult dos_close_file(uint16_t handle) {
    return dos_handle_call(0x3E00, handle);
}

// Read and write move bytes between the file and segment:0; DS points at
// that segment for the call only, so nothing else may address memory here.
static DosResult transfer(uint16_t function, uint16_t handle, uint16_t segment, uint16_t count) {
    bool carry;
    uint16_t offset = 0;
    asm volatile(
        "pushw %%ds\n\t"
        "movw %[segment], %%ds\n\t"
        "pushl %%ebp\n\t"
        "int $0x21\n\t"
        "popl %%ebp\n\t"
        "popw %%ds"
        : "=@ccc"(carry), "+a"(function), "+b"(handle), "+c"(count), [segment] "+S"(segment),
          "+d"(offset)
        :
        : "edi", "memory");
    return {carry, function};
}

DosResult dos_read_file(uint16_t handle, uint16_t segment, uint16_t count) {
    return transfer(0x3F00, handle, segment, count);
}

DosResult dos_write_file(uint16_t handle, uint16_t segment, uint16_t count) {
    return transfer(0x4000, handle, segment, count);
}

DosResult dos_delete_file(const char* path) {
    return dos_call(0x4100, near_address(path));
}

DosResult dos_read_near(uint16_t handle, char* buffer, uint16_t count) {
    return dos_interrupt(0x3F00, handle, count, near_offset(buffer));
}

DosResult dos_move_pointer(uint16_t handle, int16_t distance) {
    return dos_interrupt(0x4201, handle, static_cast<uint16_t>(distance < 0 ? 0xFFFF : 0),
                         static_cast<uint16_t>(distance));
}
