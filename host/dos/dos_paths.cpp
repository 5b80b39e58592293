// Resolution of the DOS paths that the host's file and launch services take
// (host_target), over the drives of drive_services.cpp.
#include "dos_paths.h"

#include <string.h>

#include "drive_services.h"
#include "host/dos_names/dos_errors.h"

namespace {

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
    target->host_path = host_join(target->location.folder, target->name);
    return 0;
}
