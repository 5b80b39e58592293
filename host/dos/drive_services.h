// The host's drives as DOS paths see them (drive_services.cpp): A: and B:
// without files, C: the host's root with the host's current directory as its
// own, and Z: the folder of the platform's own programs.
#pragma once

#include <string>

#include "host/dos_names/dos_names.h"

// Drive Z:'s folder. Until it is set, Z: is an invalid drive.
void host_set_drive_z(const std::string& folder);

// The drives as they stand now.
DosDrives host_drives();
