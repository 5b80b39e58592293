// file_services of src/dos/dos.h: create, open, close, read, write, delete
// and move the file pointer (3Ch to 42h) over host files, through the
// handle table; CON and NUL open as devices. Data moves between a file and
// the arena block at segment:0, or the program's data for dos_read_near;
// standard input redirected from a file is read through the line input's
// own model of it (standard_input.h). A created file is written apart and
// takes its name at close (host/file_safety/replacement_file.h); a file
// opened through a link gets a private copy at its first change
// (host/file_safety/private_copy.h).
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dos/dos.h"
#include "host/dos/controls.h"
#include "host/dos/dos_paths.h"
#include "host/dos/faults.h"
#include "host/dos/handle_table.h"
#include "host/dos/held_creates.h"
#include "host/dos/screen_model.h"
#include "host/dos/standard_input.h"
#include "host/file_safety/folder_sync.h"
#include "host/file_safety/padded_writes.h"
#include "host/file_safety/replacement_file.h"
#include "host/file_safety/write_all.h"

namespace {

constexpr mode_t write_bits = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr uint8_t access_code_bits = 0x07;  // the rest are sharing and inheritance
constexpr uint8_t access_read_write = 2;
constexpr uint16_t attribute_volume_label = 0x08;

uint16_t error_of_errno(int error) {
    switch (error) {
        case ENOENT:
            return dos_error::file_not_found;
        case ENOTDIR:
            return dos_error::path_not_found;
        case EMFILE:
        case ENFILE:
            return dos_error::too_many_open_files;
        default:
            return dos_error::access_denied;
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

// Reads `count` bytes of an open file into `buffer`: fewer only at its end
// (a created file's ends where its data does, before its padding).
DosResult read_bytes(const HostHandle* open, uint8_t* buffer, uint16_t count) {
    const int descriptor = open->descriptor;
    if (open->replacing &&
        open->replacement.padding.padded_end > open->replacement.padding.data_end) {
        const off_t position = lseek(descriptor, 0, SEEK_CUR);
        if (position >= 0) {
            count =
                static_cast<uint16_t>(padding_readable(open->replacement.padding, position, count));
        }
    }
    uint16_t done = 0;
    while (done < count) {
        const ssize_t got = read(descriptor, buffer + done, count - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return {true, dos_error::access_denied};
        }
        if (got == 0) {
            break;
        }
        done = static_cast<uint16_t>(done + got);
    }
    return {false, done};
}

// The old file of a name whose new file is dropped unseen (a delete of a
// name being created): it goes too, and the removal is on disk at once.
void remove_old_file(const HostTarget& target) {
    if (target.exists && S_ISREG(target.status.st_mode) && unlink(target.host_path.c_str()) == 0) {
        sync_folder(target.location.folder);
    }
}

}  // namespace

DosResult dos_create_file(const char* path, uint16_t attributes) {
    if (const auto failure = host_planned_failure(HostCall::Create)) {
        return *failure;
    }
    HostTarget target;
    if (const uint16_t error = host_target(path, &target)) {
        return {true, error};
    }
    if ((attributes & (attribute_directory | attribute_volume_label)) != 0) {
        return {true, dos_error::access_denied};
    }
    const int handle = host_free_handle();
    if (handle < 0) {
        return {true, dos_error::too_many_open_files};
    }
    if (target.device != DosDevice::None) {
        return open_device(handle, target.device);
    }
    // An empty file that a create of the name left is emptied again: it
    // never takes the name.
    host_drop_empty_create(target.location.folder, target.name);
    // The file of this DOS name, in whatever case the host spells it, is
    // replaced by the new one at close.
    // An empty file this process made a moment ago is no user's read-only
    // file, whatever mode the umask gave it.
    if (target.exists && (!S_ISREG(target.status.st_mode) ||
                          (read_only(target.status) && !replacement_made_empty(target.status)))) {
        return {true, dos_error::access_denied};
    }
    ReplacementFile replacement;
    const int descriptor =
        replacement_create(target.location.folder, target.host_path,
                           target.exists ? &target.status : nullptr, &replacement);
    if (descriptor < 0) {
        return {true, error_of_errno(errno)};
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
    created->replacing = true;
    created->replacement = replacement;
    return taken;
}

DosResult dos_open_file(const char* path, uint8_t access) {
    if (const auto failure = host_planned_failure(HostCall::Open)) {
        return *failure;
    }
    host_settle_empty_creates();
    HostTarget target;
    if (const uint16_t error = host_target(path, &target)) {
        return {true, error};
    }
    const uint8_t mode = access & access_code_bits;
    if (mode > access_read_write) {
        return {true, dos_error::invalid_access_code};
    }
    const bool readable = mode != access_write, writable = mode != access_read;
    const int handle = host_free_handle();
    if (handle < 0) {
        return {true, dos_error::too_many_open_files};
    }
    if (target.device != DosDevice::None) {
        return open_device(handle, target.device);
    }
    if (!target.exists) {
        return {true, dos_error::file_not_found};
    }
    if (!S_ISREG(target.status.st_mode) || (writable && read_only(target.status))) {
        return {true, dos_error::access_denied};
    }
    // Through a link the file is only read until the first change.
    const bool through_link = name_is_link(target.host_path);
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
    const auto failure = host_planned_failure(HostCall::Close);
    HostHandle* open = host_handle(handle);
    if (failure && open != nullptr) {
        // As a close fails here: the handle is closed and a created file
        // never takes its name.
        open->dropped = true;
        host_close_handle(open);
    }
    if (failure) {
        return *failure;
    }
    if (open == nullptr) {
        return {true, dos_error::invalid_handle};
    }
    const bool failed = !host_close_handle(open);
    return {failed, failed ? dos_error::access_denied : uint16_t{0}};
}

DosResult dos_read_file(uint16_t handle, uint16_t segment, uint16_t count) {
    if (const auto failure = host_planned_failure(HostCall::Read)) {
        return *failure;
    }
    const HostHandle* open = host_handle(handle);
    if (open == nullptr) {
        return {true, dos_error::invalid_handle};
    }
    if (!open->readable) {
        return {true, dos_error::access_denied};
    }
    // The console and NUL give end of file at once.
    if (count == 0 || open->kind != HandleKind::File) {
        return {false, 0};
    }
    uint8_t* buffer = host_far_address(segment, 0, count);
    if (buffer == nullptr) {
        return {true, dos_error::invalid_memory_block};
    }
    return read_bytes(open, buffer, count);
}

DosResult dos_write_file(uint16_t handle, uint16_t segment, uint16_t count) {
    uint16_t code;
    bool disk_full = false;
    // A planned fault is this call's result, before anything else the
    // service does with the bytes.
    if (host_fault_due(HostCall::Write, &code)) {
        if (code != 0) {
            return {true, code};
        }
        disk_full = true;  // half of the bytes are stored, without a failure
        count = static_cast<uint16_t>(count / 2);
    }
    HostHandle* open = host_handle(handle);
    if (open == nullptr) {
        return {true, dos_error::invalid_handle};
    }
    if (!open->writable || !host_own_file(open)) {
        return {true, dos_error::access_denied};
    }
    if (disk_full && open->replacing) {
        replacement_fell_short(&open->replacement);
    }
    if (count == 0 && disk_full) {
        return {false, 0};
    }
    if (count == 0) {
        // DOS cuts a file at the current position on a write of 0 bytes.
        if (open->kind == HandleKind::File) {
            const off_t position = lseek(open->descriptor, 0, SEEK_CUR);
            if (position < 0 || ftruncate(open->descriptor, position) != 0) {
                return {true, dos_error::access_denied};
            }
            if (open->replacing) {
                padding_cut(&open->replacement.padding, position);
                replacement_wrote(open->descriptor, &open->replacement, 0);
            }
        }
        return {false, 0};
    }
    const uint8_t* buffer = host_far_address(segment, 0, count);
    if (buffer == nullptr) {
        return {true, dos_error::invalid_memory_block};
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
    // A created file is written in whole blocks; a planned short write
    // stores its bytes as they come.
    const auto store = [open, disk_full](const uint8_t* bytes, size_t length) {
        return open->replacing ? write_padded(open->descriptor, bytes, length, !disk_full,
                                              &open->replacement.padding)
                               : write_all(open->descriptor, bytes, length);
    };
    size_t done = store(buffer, count);
    while (done < count && errno == ENOSPC && open->replacing &&
           replacement_free_old(&open->replacement)) {
        // The old file's space, which DOS's create has freed.
        done += store(buffer + done, count - done);
    }
    if (done < count && open->replacing) {
        replacement_fell_short(&open->replacement);
    }
    if (done == 0 && errno != ENOSPC) {
        return {true, dos_error::access_denied};
    }
    // A full disk or a later failure: DOS reports the bytes stored.
    if (open->replacing && done > 0) {
        replacement_wrote(open->descriptor, &open->replacement, done);
    }
    return {false, static_cast<uint16_t>(done)};
}

DosResult dos_delete_file(const char* path) {
    if (const auto failure = host_planned_failure(HostCall::Delete)) {
        return *failure;
    }
    HostTarget target;
    if (const uint16_t error = host_target(path, &target)) {
        return {true, error};
    }
    if (target.device != DosDevice::None) {
        return {true, dos_error::access_denied};
    }
    if (HostHandle* created = host_created_file(target.location.folder, target.name)) {
        // The name's file is the one being created: it never takes the name,
        // and the old one goes.
        struct stat status;
        if (fstat(created->descriptor, &status) == 0 && read_only(status)) {
            return {true, dos_error::access_denied};
        }
        created->dropped = true;
        replacement_discard(&created->replacement);
        remove_old_file(target);
        return {false, 0};
    }
    bool held_read_only = false;
    if (host_held_empty_create(target.location.folder, target.name, &held_read_only)) {
        // The empty file a create left goes unseen, and the old file it
        // stood for on DOS with it.
        if (held_read_only) {
            return {true, dos_error::access_denied};
        }
        host_drop_empty_create(target.location.folder, target.name);
        remove_old_file(target);
        return {false, 0};
    }
    if (!target.exists) {
        return {true, dos_error::file_not_found};
    }
    if (!S_ISREG(target.status.st_mode) || read_only(target.status)) {
        return {true, dos_error::access_denied};
    }
    // DOS has no links: a link goes, never what it leads to.
    if (unlink(target.host_path.c_str()) != 0) {
        return {true, error_of_errno(errno)};
    }
    sync_folder(target.location.folder);  // the removal on disk before the run goes on
    return {false, 0};
}

void host_remove_unfinished_files() {
    replacement_remove_unfinished();
}

DosResult dos_read_near(uint16_t handle, char* buffer, uint16_t count) {
    if (const auto failure = host_planned_failure(HostCall::ReadNear)) {
        return *failure;
    }
    const HostHandle* open = host_handle(handle);
    if (open == nullptr) {
        return {true, dos_error::invalid_handle};
    }
    if (!open->readable) {
        return {true, dos_error::access_denied};
    }
    uint16_t done = 0;
    if (handle == handle_standard_input && host_standard_input_is_file()) {
        uint8_t byte;
        while (done < count && host_standard_input_read(&byte)) {
            buffer[done++] = static_cast<char>(byte);
        }
        return {false, done};
    }
    // The console and NUL give end of file at once.
    if (open->kind != HandleKind::File) {
        return {false, 0};
    }
    return read_bytes(open, reinterpret_cast<uint8_t*>(buffer), count);
}

DosResult dos_move_pointer(uint16_t handle, int16_t distance) {
    const HostHandle* open = host_handle(handle);
    if (open == nullptr) {
        return {true, dos_error::invalid_handle};
    }
    if (handle == handle_standard_input && host_standard_input_is_file()) {
        // Standard input may be a pipe: only the byte read last goes back.
        const bool moved = distance == 0 || (distance == -1 && host_standard_input_back());
        return {!moved, moved ? uint16_t{0} : dos_error::invalid_function};
    }
    if (open->kind != HandleKind::File) {
        return {false, 0};  // a device has no position
    }
    const off_t position = lseek(open->descriptor, distance, SEEK_CUR);
    if (position < 0) {
        return {true, dos_error::invalid_function};
    }
    return {false, static_cast<uint16_t>(position)};
}
