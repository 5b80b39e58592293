// drive_services of src/dos/dos.h: select disk (0Eh) over the host's drives,
// which this file keeps (the default drive and drive Z:'s folder).
#include "host/dos/drive_services.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include "dos/dos.h"
#include "host/dos/controls.h"
#include "host/dos/reset_parts.h"

namespace {

std::string drive_z_folder;
// Select disk takes A: and B:, which DOS always has (the host has no files
// there), C:, and Z: once its folder is set; for any other drive it leaves
// the default drive as it was, as DOS does.
uint8_t current_drive = dos_drive_c;

}  // namespace

void host_set_drive_z(const std::string& folder) {
    char resolved[PATH_MAX];
    drive_z_folder = realpath(folder.c_str(), resolved) != nullptr ? resolved : folder;
    while (drive_z_folder.size() > 1 && drive_z_folder.back() == '/') {
        drive_z_folder.pop_back();
    }
}

void host_reset_drives() {
    current_drive = dos_drive_c;
}

uint8_t host_current_drive() {
    return current_drive;
}

DosDrives host_drives() {
    DosDrives drives;
    char folder[PATH_MAX];
    drives.c_current = getcwd(folder, sizeof folder) != nullptr ? folder : "";
    drives.z_root = drive_z_folder;
    drives.current_drive = current_drive;
    return drives;
}

void dos_select_disk(uint8_t drive) {
    if (drive <= dos_drive_c || (drive == dos_drive_z && !drive_z_folder.empty())) {
        current_drive = drive;
    }
}
