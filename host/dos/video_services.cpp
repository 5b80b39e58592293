// video_services of src/dos/dos.h: the BIOS video services (INT 10h) over the
// host's screen model.
#include "dos/dos.h"
#include "host/dos/controls.h"
#include "host/dos/screen_model.h"

void bios_teletype(uint8_t character) {
    host_screen_teletype(character);
}

void bios_set_cursor(uint8_t row, uint8_t column) {
    host_screen_set_cursor(row, column);
}

uint8_t bios_get_video_mode() {
    return host_screen().mode;
}

void bios_set_video_mode(uint8_t mode) {
    host_screen_set_mode(mode);
}
