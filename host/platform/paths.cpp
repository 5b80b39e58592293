/*
 * Turns DOS paths into host paths on top of dos_locate, and holds the drive state this needs: the
 * default drive and the folder behind Z:. Each lookup takes a fresh snapshot through host_drives,
 * so a change of either, or of the host's current directory, counts from the next path on.
 * host_target then sorts the last component into a device, an existing entry or a name still free.
 */
#include "platform/paths.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include "dos/dos.h"
#include "platform/files.h"
#include "platform/reset_parts.h"

namespace {

std::string drive_z_folder;
// Select disk takes A: and B:, which DOS always has (the host has no files
// there), C:, and Z: once its folder is set; for any other drive it leaves
// the default drive as it was, as DOS does.
uint8_t current_drive = dos_drive_c;

// Ignores case and whatever follows the first dot, so "con.txt" is CON too; `device` must be in
// upper case, as only `component` is folded.
bool is_device_name(const std::string& component, const char* device) {
    const std::string base = component.substr(0, component.find('.'));
    if (base.size() != strlen(device)) {
        return false;
    }
    for (size_t i = 0; i < base.size(); ++i) {
        if (dos_fold(base[i]) != device[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

void host_set_drive_z(const std::string& folder) {
    char resolved[PATH_MAX];
    drive_z_folder = realpath(folder.c_str(), resolved) != nullptr ? resolved : folder;
    // Matters only when realpath failed, as a resolved path has no trailing slash; a lone "/"
    // stays.
    while (drive_z_folder.size() > 1 && drive_z_folder.back() == '/') {
        drive_z_folder.pop_back();
    }
}

const std::string& host_drive_z() {
    return drive_z_folder;
}

void host_reset_drives() {
    current_drive = dos_drive_c;
}

void host_reset_files() {
    host_reset_drives();
    host_reset_handles();
    host_reset_searches();
    host_reset_programs();
}

void dos_select_disk(uint8_t drive) {
    if (drive <= dos_drive_c || (drive == dos_drive_z && !drive_z_folder.empty())) {
        current_drive = drive;
    }
}

DosDrives host_drives() {
    DosDrives drives;
    char folder[PATH_MAX];
    // An empty folder makes dos_locate refuse relative paths on C: with path not found.
    drives.c_current = getcwd(folder, sizeof folder) != nullptr ? folder : "";
    drives.z_root = drive_z_folder;
    drives.current_drive = current_drive;
    return drives;
}

uint16_t host_target(const char* path, HostTarget* target) {
    const uint16_t error = dos_locate(path, host_drives(), &target->location);
    if (error != 0) {
        return error;
    }
    const std::string& last = target->location.last;
    target->exists = false;
    target->device = is_device_name(last, "CON")   ? DosDevice::Console
                     : is_device_name(last, "NUL") ? DosDevice::Null
                                                   : DosDevice::None;
    if (target->device != DosDevice::None) {
        target->name = last;
        return 0;
    }
    if (!dos_canonical_name(last, true, &target->name)) {
        return host_error::path_not_found;
    }
    std::string host_name;
    if (dos_find_entry(target->location.folder, target->name, &host_name)) {
        target->host_path = host_join(target->location.folder, host_name);
        target->exists = stat(target->host_path.c_str(), &target->status) == 0;
        if (target->exists) {
            return 0;
        }
    }
    // Also reached for a dangling link. The canonical name is used: "new.txt" in /work gives
    // /work/NEW.TXT, with `exists` false.
    target->host_path = host_join(target->location.folder, target->name);
    return 0;
}
