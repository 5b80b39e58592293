// The host's table of DOS file handles: 20 per process as DOS has, 0 to 2
// the console at the start of a run.
#include "host/dos/handle_table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/dos/held_creates.h"
#include "host/dos/reset_parts.h"
#include "host/file_safety/private_copy.h"

namespace {

// Keeps the open handles of the DOS program in a fixed array whose index is the handle number. A
// caller finds a free number with host_free_handle, fills it through host_take_handle and then
// sets the file's further fields itself. Closing decides what becomes of a created file:
// discarded, held while empty, or finished under its name.
constexpr int handle_count = 20;  // DOS's table of a process
constexpr int standard_handles = 3;

HostHandle console_handle() {
    HostHandle console;
    console.kind = HandleKind::Console;
    console.readable = console.writable = true;
    return console;
}

HostHandle handles[handle_count] = {console_handle(), console_handle(), console_handle()};

}  // namespace

HostHandle* host_handle(uint16_t handle) {
    if (handle >= handle_count || handles[handle].kind == HandleKind::Closed) {
        return nullptr;
    }
    return &handles[handle];
}

// Gives the lowest free number, or -1 when the table is full. Nothing is reserved until
// host_take_handle fills the entry.
int host_free_handle() {
    for (int handle = 0; handle < handle_count; ++handle) {
        if (handles[handle].kind == HandleKind::Closed) {
            return handle;
        }
    }
    return -1;
}

DosResult host_take_handle(int handle, HandleKind kind, int descriptor, bool readable,
                           bool writable) {
    HostHandle& taken = handles[handle];
    // Clears what an earlier file left in the entry, such as its folder or dropped mark. An open
    // descriptor here would be lost, so the entry must be free.
    taken = HostHandle{};
    taken.kind = kind;
    taken.descriptor = descriptor;
    taken.readable = readable;
    taken.writable = writable;
    return {false, static_cast<uint16_t>(handle)};
}

bool host_own_file(HostHandle* open) {
    if (open->kind != HandleKind::File || !open->through_link) {
        return true;
    }
    const int copied = private_copy(open->folder, open->host_path, open->descriptor);
    if (copied < 0) {
        return false;
    }
    // The old descriptor is closed only once the copy exists, so after a failure the handle still
    // reads the linked file. Clearing through_link keeps later writes from copying again.
    close(open->descriptor);
    open->descriptor = copied;
    open->through_link = false;
    return true;
}

bool host_close_handle(HostHandle* open) {
    bool closed = true;
    if (open->kind == HandleKind::File) {
        // The padding goes before the stamp is set: the cut would move it.
        if (open->replacing && !padding_remove(open->descriptor, &open->replacement.padding)) {
            replacement_fell_short(&open->replacement);
        }
        if (open->stamp_set) {
            // A stamp that was set survives writes made after it, as on DOS.
            const timespec times[2] = {{0, UTIME_OMIT}, {open->stamp, 0}};
            futimens(open->descriptor, times);
        }
        // Dropped is tested first, so a dropped file is neither held nor finished under its name.
        if (open->replacing && open->dropped) {
            replacement_discard(&open->replacement);
        } else if (open->replacing && host_hold_empty_create(open)) {
            *open = HostHandle{};  // its descriptor is held now
            return true;
        } else if (open->replacing) {
            closed = replacement_finish(open->descriptor, &open->replacement);
        }
        // close stands before `closed` so that it runs even when finishing failed; either failure
        // makes the result false.
        closed = close(open->descriptor) == 0 && closed;
    }
    *open = HostHandle{};
    return closed;
}

HostHandle* host_created_file(const std::string& folder, const std::string& dos_name) {
    for (HostHandle& open : handles) {
        // Dropped files are passed over, so a name deleted while being created no longer finds its
        // old handle.
        if (open.kind == HandleKind::File && open.replacing && !open.dropped &&
            open.folder == folder && open.dos_name == dos_name) {
            return &open;
        }
    }
    return nullptr;
}

void host_close_files() {
    for (HostHandle& open : handles) {
        if (open.kind == HandleKind::File) {
            host_close_handle(&open);
        }
    }
    // Comes after the loop, because closing a created file may itself add to the held empty ones.
    host_settle_empty_creates();
}

void host_reset_handles() {
    // Files are closed before the entries are overwritten, or their descriptors would leak.
    host_close_files();
    for (int handle = 0; handle < handle_count; ++handle) {
        handles[handle] = handle < standard_handles ? console_handle() : HostHandle{};
    }
}
