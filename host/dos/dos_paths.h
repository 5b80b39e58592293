// DOS paths of the host's file and launch services resolved against the
// drives as they stand (dos_paths.cpp): to a host file or folder, or to one
// of the devices CON and NUL.
#pragma once

#include <sys/stat.h>

#include <string>

#include "host/dos_names/dos_names.h"

enum class DosDevice { None, Console, Null };

// What a DOS path names for the file services.
struct HostTarget {
    DosLocation location;
    DosDevice device;
    std::string name;       // canonical DOS name of the last component
    bool exists;            // a host entry is behind the name (host_entry_status)
    std::string host_path;  // that one, or where a new file of the name goes
    struct stat status;     // when it exists
};

// What DOS sees of the host entry at `path`: the file or folder it leads
// to, or, for a symbolic link that leads nowhere (to nothing, or round in a
// loop), an empty writable file that cannot be opened, so that the name is
// replaced and deleted as a file's and never gets a twin beside it. False
// when there is no entry.
bool host_entry_status(const std::string& path, struct stat* status);

// Resolves `path` for open, create, delete and launch. Returns 0 or the DOS
// error: 15 (no such drive), 3 (a folder on the way is missing, or the last
// component is no valid DOS name). CON and NUL, with any extension and in
// any folder that exists, are the devices.
uint16_t host_target(const char* path, HostTarget* target);
