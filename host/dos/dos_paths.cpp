// Resolution of the DOS paths that the host's file and launch services take
// (host_target), over the drives of drive_services.cpp, each folder's names
// from its kept listing (host/dos_names/folder_view.h).
#include "host/dos/dos_paths.h"

#include "dos/layouts.h"
#include "host/dos/drive_services.h"

namespace {

// Only `host_name` is folded, so `canonical` must already be in folded form: "nul" matches "NUL",
// but nothing matches "nul".
bool folds_to(const std::string& host_name, const std::string& canonical) {
    if (host_name.size() != canonical.size()) {
        return false;
    }
    for (size_t i = 0; i < canonical.size(); ++i) {
        if (dos_fold(host_name[i]) != canonical[i]) {
            return false;
        }
    }
    return true;
}

bool is_device_name(const std::string& component, const char* device) {
    // The name is cut at its first dot, so "con.tar.gz" compares as "con"; without a dot, `find`
    // gives npos and `substr` keeps it whole.
    return folds_to(component.substr(0, component.find('.')), device);
}

}  // namespace

bool host_entry_status(const std::string& path, struct stat* status) {
    if (stat(path.c_str(), status) == 0) {
        return true;
    }
    // `stat` follows links and so fails on a dangling one; `lstat` looks at the link itself.
    if (lstat(path.c_str(), status) != 0 || !S_ISLNK(status->st_mode)) {
        return false;
    }
    // Replaces the link's type and mode, so that callers testing `st_mode` see a regular file; the
    // other fields, such as the times, stay the link's own.
    status->st_mode = S_IFREG | S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
    status->st_size = 0;
    return true;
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
    // Devices return before any folder lookup, leaving `host_path` and `status` unset.
    if (target->device != DosDevice::None) {
        target->name = last;
        return 0;
    }
    if (!dos_canonical_name(last, true, &target->name)) {
        return dos_error::path_not_found;
    }
    std::string host_name;
    if (folder_find_entry(target->location.folder, target->name, &host_name)) {
        target->host_path = host_join(target->location.folder, host_name);
        target->exists = host_entry_status(target->host_path, &target->status);
        if (target->exists) {
            return 0;
        }
    }
    // Also reached when the listing had a name but its status could not be had: `host_path` then
    // changes from the listed spelling to the canonical one.
    target->host_path = host_join(target->location.folder, target->name);
    return 0;
}
