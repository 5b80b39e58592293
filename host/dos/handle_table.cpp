// The host's table of DOS file handles: 20 per process as DOS has, 0 to 2
// the console at the start of a run.
#include "handle_table.h"

#include <unistd.h>

#include "reset_parts.h"

namespace {

constexpr int handle_count = 20;  // DOS's table of a process
constexpr int standard_handles = 3;
constexpr HostHandle console_handle = {HandleKind::Console, -1, true, true, false, 0};
constexpr HostHandle closed_handle = {HandleKind::Closed, -1, false, false, false, 0};

HostHandle handles[handle_count] = {console_handle, console_handle, console_handle};

}  // namespace

HostHandle* host_handle(uint16_t handle) {
    if (handle >= handle_count || handles[handle].kind == HandleKind::Closed) {
        return nullptr;
    }
    return &handles[handle];
}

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
    handles[handle] = {kind, descriptor, readable, writable, false, 0};
    return {false, static_cast<uint16_t>(handle)};
}

void host_release_handle(HostHandle* open) {
    *open = closed_handle;
}

void host_reset_handles() {
    for (int handle = 0; handle < handle_count; ++handle) {
        if (handles[handle].kind == HandleKind::File) {
            close(handles[handle].descriptor);
        }
        handles[handle] = closed_handle;
    }
    for (int handle = 0; handle < standard_handles; ++handle) {
        handles[handle] = console_handle;
    }
}
