// Controls of the host's drives, files, search and programs, for main and
// the tests (beside those in controls.h).
#pragma once

#include <string>
#include <vector>

#include "platform/controls.h"

// Drive Z:, the folder of the platform's own programs (the stand-in
// interpreter). Until it is set, Z: is an invalid drive.
void host_set_drive_z(const std::string& folder);
const std::string& host_drive_z();

// Back to the state of a fresh run: default drive C:, handles 3 and up
// closed, 0 to 2 the console, the default transfer address, no searches in
// progress, no launches recorded, return code of child 0. The launch hook
// stays as it was set.
void host_reset_files();

// Every call of load and execute since the last reset, in order, whether
// it started a program or not.
const std::vector<HostLaunch>& host_launches();
