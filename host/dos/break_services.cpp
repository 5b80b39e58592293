// break_services of src/dos/dos.h on the host. A Linux run has no critical
// errors to answer, and a signal during a flow never leaves a half-written
// file (a created file takes its name only when closed whole), so there
// are no handlers to put in. A flow is where a run starts to change the
// folder: the hidden files that runs ended by force left there go first.
#include "dos/dos.h"
#include "host/dos/drive_services.h"
#include "host/file_safety/replacement_file.h"

void pass_over_breaks() {}

void guard_flow() {
    const DosDrives drives = host_drives();
    replacement_remove_stale_once(drives.current_drive == dos_drive_z ? drives.z_root
                                                                      : drives.c_current);
}
