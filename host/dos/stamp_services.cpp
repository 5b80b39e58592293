// stamp_services of src/dos/dos.h: date and time of an open file (5700h /
// 5701h) from and to the host file's modification time.
#include <fcntl.h>
#include <sys/stat.h>

#include "dos/dos.h"
#include "host/dos/controls.h"
#include "host/dos/faults.h"
#include "host/dos/handle_table.h"
#include "host/dos/stamp_packing.h"

DosResult dos_get_file_stamp(uint16_t handle, FileStamp* stamp) {
    if (const auto failure = host_planned_failure(HostCall::GetStamp)) {
        return *failure;
    }
    const HostHandle* open = host_handle(handle);
    if (open == nullptr) {
        return {true, dos_error::invalid_handle};
    }
    if (open->kind != HandleKind::File) {
        // A device has no stamp of its own: DOS gives the time of now.
        *stamp = host_pack_stamp(time(nullptr));
        return {false, 0};
    }
    struct stat status;
    if (fstat(open->descriptor, &status) != 0) {
        return {true, dos_error::access_denied};
    }
    *stamp = host_pack_stamp(status.st_mtime);
    return {false, 0};
}

DosResult dos_set_file_stamp(uint16_t handle, FileStamp stamp) {
    if (const auto failure = host_planned_failure(HostCall::SetStamp)) {
        return *failure;
    }
    HostHandle* open = host_handle(handle);
    if (open == nullptr) {
        return {true, dos_error::invalid_handle};
    }
    if (open->kind != HandleKind::File) {
        return {false, 0};
    }
    time_t when;
    if (!host_unpack_stamp(stamp, &when)) {
        return {true, dos_error::invalid_data};
    }
    if (!host_own_file(open)) {
        return {true, dos_error::access_denied};
    }
    const timespec times[2] = {{0, UTIME_OMIT}, {when, 0}};
    if (futimens(open->descriptor, times) != 0) {
        return {true, dos_error::access_denied};
    }
    open->stamp_set = true;
    open->stamp = when;
    return {false, 0};
}
