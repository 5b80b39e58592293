// drive_services of src/dos/dos.h: select disk (0Eh) through INT 21h.
#include "dos/real/interrupt.h"

void dos_select_disk(uint8_t drive) {
    dos_call(0x0E00, drive);
}
