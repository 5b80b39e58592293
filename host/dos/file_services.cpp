// file_services of src/dos/dos.h: create, open, close, read, write and
// delete (3Ch to 41h) over host files, through the handle table; CON and NUL
// open as devices. Data moves between a file and the arena block at
// segment:0.
//
// DOS has no links, and this DOS never writes through one:
// - Create writes a new file apart from its name and puts it in place of the
//   name at close (replacement_file.h): a name that was a symbolic link or
//   one of several hard links becomes a plain file of its own, and however
//   the process ends, the name leads to the old file or to the whole new
//   one, never to part of it. Until the close the name shows what it showed
//   before (the old file, or none; an empty file this run made there goes
//   at once) to searches, opens and other programs; the program's own
//   sequence never looks there in between. A delete of the name meanwhile
//   drops the new file and removes the old one, as DOS's delete of the name
//   leaves no file; a second create of the name drops the first one's file.
//   On a full disk the old file is removed to make room, as DOS's create has
//   freed its space already. Only in a folder this user may not add files to
//   is a plain file cut and written in place, as before.
// - A file opened by a name that is a link is read where the link leads; the
//   first change through the handle (a write, a cut, a date and time set)
//   first gives the name a private copy of the file (private_copy.h), which
//   takes the change. Reads through links are left as they are.
// - Delete of a link removes the link.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dos/dos.h"
#include "dos_paths.h"
#include "faults.h"
#include "handle_table.h"
#include "host/dos/controls.h"
#include "host/dos_names/dos_errors.h"
#include "replacement_file.h"
#include "screen_model.h"

namespace {

constexpr mode_t write_bits = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr uint8_t access_code_bits = 0x07;  // the rest are sharing and inheritance
constexpr uint8_t access_read_write = 2;
constexpr uint16_t attribute_volume_label = 0x08;

uint16_t error_of_errno(int error) {
    switch (error) {
        case ENOENT:
            return host_error::file_not_found;
        case ENOTDIR:
            return host_error::path_not_found;
        case EMFILE:
        case ENFILE:
            return host_error::too_many_open_files;
        default:
            return host_error::access_denied;
    }
}

DosResult open_device(int handle, DosDevice device) {
    return host_take_handle(handle,
                            device == DosDevice::Console ? HandleKind::Console : HandleKind::Null,
                            -1, true, true);
}

bool read_only(const struct stat& status) {
    return (status.st_mode & S_IWUSR) == 0;
}

// The name is a symbolic link or one of several hard links.
bool is_link(const std::string& host_path) {
    struct stat status;
    return lstat(host_path.c_str(), &status) == 0 &&
           (S_ISLNK(status.st_mode) || status.st_nlink > 1);
}

}  // namespace

DosResult dos_create_file(const char* path, uint16_t attributes) {
    uint16_t code;
    if (host_fault_due(HostCall::Create, &code)) {
        return {true, code};
    }
    HostTarget target;
    if (const uint16_t error = host_target(path, &target)) {
        return {true, error};
    }
    if ((attributes & (attribute_directory | attribute_volume_label)) != 0) {
        return {true, host_error::access_denied};
    }
    const int handle = host_free_handle();
    if (handle < 0) {
        return {true, host_error::too_many_open_files};
    }
    if (target.device != DosDevice::None) {
        return open_device(handle, target.device);
    }
    // The file of this DOS name, in whatever case the host spells it, is
    // replaced by the new one at close.
    if (target.exists && (!S_ISREG(target.status.st_mode) || read_only(target.status))) {
        return {true, host_error::access_denied};
    }
    const bool plain_file = target.exists && !is_link(target.host_path);
    ReplacementFile replacement;
    int descriptor = replacement_open(target.location.folder, target.host_path, &replacement);
    const bool replacing = descriptor >= 0;
    if (!replacing && plain_file && (errno == EACCES || errno == EPERM)) {
        // A folder this user may not add files to: the plain file is cut to
        // nothing and written in place.
        descriptor = open(target.host_path.c_str(), O_RDWR | O_TRUNC | O_CLOEXEC);
    }
    if (descriptor < 0) {
        return {true, error_of_errno(errno)};
    }
    if (replacing && plain_file) {
        fchmod(descriptor, target.status.st_mode & 07777);  // the mode of the file it replaces
    }
    struct stat status;
    if ((attributes & attribute_read_only) != 0 && fstat(descriptor, &status) == 0) {
        // Read-only from now on, but this handle may still write, as on DOS.
        fchmod(descriptor, status.st_mode & 07777 & ~write_bits);
    }
    if (HostHandle* earlier = host_created_file(target.location.folder, target.name)) {
        // A create of the name still open: its file is emptied again by this
        // one on DOS, so it never takes the name.
        earlier->dropped = true;
        replacement_discard(&earlier->replacement);
    }
    const DosResult taken = host_take_handle(handle, HandleKind::File, descriptor, true, true);
    HostHandle* created = host_handle(taken.value);
    created->folder = target.location.folder;
    created->dos_name = target.name;
    created->replacing = replacing;
    created->replacement = replacement;
    return taken;
}

DosResult dos_open_file(const char* path, uint8_t access) {
    uint16_t code;
    if (host_fault_due(HostCall::Open, &code)) {
        return {true, code};
    }
    HostTarget target;
    if (const uint16_t error = host_target(path, &target)) {
        return {true, error};
    }
    const uint8_t mode = access & access_code_bits;
    if (mode > access_read_write) {
        return {true, host_error::invalid_access_code};
    }
    const bool readable = mode != access_write, writable = mode != access_read;
    const int handle = host_free_handle();
    if (handle < 0) {
        return {true, host_error::too_many_open_files};
    }
    if (target.device != DosDevice::None) {
        return open_device(handle, target.device);
    }
    if (!target.exists) {
        return {true, host_error::file_not_found};
    }
    if (!S_ISREG(target.status.st_mode) || (writable && read_only(target.status))) {
        return {true, host_error::access_denied};
    }
    // Through a link the file is only read until the first change.
    const bool through_link = is_link(target.host_path);
    const int flags = through_link           ? O_RDONLY
                      : readable && writable ? O_RDWR
                      : writable             ? O_WRONLY
                                             : O_RDONLY;
    const int descriptor = open(target.host_path.c_str(), flags | O_CLOEXEC);
    if (descriptor < 0) {
        return {true, error_of_errno(errno)};
    }
    const DosResult taken =
        host_take_handle(handle, HandleKind::File, descriptor, readable, writable);
    HostHandle* opened = host_handle(taken.value);
    opened->folder = target.location.folder;
    opened->dos_name = target.name;
    opened->through_link = through_link;
    opened->host_path = target.host_path;
    return taken;
}

DosResult dos_close_file(uint16_t handle) {
    uint16_t code;
    if (host_fault_due(HostCall::Close, &code)) {
        return {true, code};
    }
    HostHandle* open = host_handle(handle);
    if (open == nullptr) {
        return {true, host_error::invalid_handle};
    }
    const bool failed = !host_close_handle(open);
    return {failed, failed ? host_error::access_denied : uint16_t{0}};
}

DosResult dos_read_file(uint16_t handle, uint16_t segment, uint16_t count) {
    uint16_t code;
    if (host_fault_due(HostCall::Read, &code)) {
        return {true, code};
    }
    const HostHandle* open = host_handle(handle);
    if (open == nullptr) {
        return {true, host_error::invalid_handle};
    }
    if (!open->readable) {
        return {true, host_error::access_denied};
    }
    // The console and NUL give end of file at once.
    if (count == 0 || open->kind != HandleKind::File) {
        return {false, 0};
    }
    uint8_t* buffer = host_far_address(segment, 0, count);
    if (buffer == nullptr) {
        return {true, host_error::invalid_memory_block};
    }
    uint16_t done = 0;
    while (done < count) {
        const ssize_t got = read(open->descriptor, buffer + done, count - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return {true, host_error::access_denied};
        }
        if (got == 0) {
            break;
        }
        done = static_cast<uint16_t>(done + got);
    }
    return {false, done};
}

DosResult dos_write_file(uint16_t handle, uint16_t segment, uint16_t count) {
    uint16_t code;
    bool disk_full = false;
    if (host_fault_due(HostCall::Write, &code)) {
        if (code != 0) {
            return {true, code};
        }
        disk_full = true;  // half of the bytes are stored, without a failure
        count = static_cast<uint16_t>(count / 2);
    }
    HostHandle* open = host_handle(handle);
    if (open == nullptr) {
        return {true, host_error::invalid_handle};
    }
    if (!open->writable || !host_own_file(open)) {
        return {true, host_error::access_denied};
    }
    if (count == 0 && disk_full) {
        return {false, 0};
    }
    if (count == 0) {
        // DOS cuts a file at the current position on a write of 0 bytes.
        if (open->kind == HandleKind::File) {
            const off_t position = lseek(open->descriptor, 0, SEEK_CUR);
            if (position < 0 || ftruncate(open->descriptor, position) != 0) {
                return {true, host_error::access_denied};
            }
            if (open->replacing) {
                replacement_wrote(open->descriptor, &open->replacement, 0);
            }
        }
        return {false, 0};
    }
    const uint8_t* buffer = host_far_address(segment, 0, count);
    if (buffer == nullptr) {
        return {true, host_error::invalid_memory_block};
    }
    if (open->kind == HandleKind::Console) {
        for (uint16_t i = 0; i < count; ++i) {
            host_screen_write_dos(buffer[i]);
        }
        host_screen_refresh();
        return {false, count};
    }
    if (open->kind == HandleKind::Null) {
        return {false, count};
    }
    uint16_t done = 0;
    while (done < count) {
        const ssize_t put = write(open->descriptor, buffer + done, count - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put < 0 && errno == ENOSPC && open->replacing &&
            replacement_free_old(&open->replacement)) {
            continue;  // the old file's space, which DOS's create has freed
        }
        if (put < 0 && errno == ENOSPC) {
            break;  // a full disk: DOS reports the bytes stored, no failure
        }
        if (put <= 0) {
            if (done == 0) {
                return {true, host_error::access_denied};
            }
            break;
        }
        done = static_cast<uint16_t>(done + put);
    }
    if (open->replacing && done > 0) {
        replacement_wrote(open->descriptor, &open->replacement, done);
    }
    return {false, done};
}

DosResult dos_delete_file(const char* path) {
    uint16_t code;
    if (host_fault_due(HostCall::Delete, &code)) {
        return {true, code};
    }
    HostTarget target;
    if (const uint16_t error = host_target(path, &target)) {
        return {true, error};
    }
    if (target.device != DosDevice::None) {
        return {true, host_error::access_denied};
    }
    if (HostHandle* created = host_created_file(target.location.folder, target.name)) {
        // The name's file is the one being created: it never takes the name,
        // and the old one goes.
        struct stat status;
        if (fstat(created->descriptor, &status) == 0 && read_only(status)) {
            return {true, host_error::access_denied};
        }
        created->dropped = true;
        replacement_discard(&created->replacement);
        if (target.exists && S_ISREG(target.status.st_mode)) {
            unlink(target.host_path.c_str());
        }
        return {false, 0};
    }
    if (!target.exists) {
        return {true, host_error::file_not_found};
    }
    if (!S_ISREG(target.status.st_mode) || read_only(target.status)) {
        return {true, host_error::access_denied};
    }
    // A link goes, never what it leads to.
    if (unlink(target.host_path.c_str()) != 0) {
        return {true, error_of_errno(errno)};
    }
    return {false, 0};
}
