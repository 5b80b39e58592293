// The DOS services of test_services.h, through the real DOS layer's INT 21h call.
#include "support/test_services.h"

#include "dos/real/interrupt.h"

DosResult dos_seek_to_end(uint16_t handle) {
    return dos_interrupt(0x4202, handle, 0, 0);
}
