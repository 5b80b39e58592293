// The host's table of DOS file handles, shared by the file and stamp services.
#pragma once

#include <stdint.h>
#include <time.h>

enum class HandleKind { Closed, Console, Null, File };

struct HostHandle {
    HandleKind kind;
    int descriptor;  // for File
    bool readable;
    bool writable;
    bool stamp_set;  // a stamp was set: it is applied again at close
    time_t stamp;
};

// The open handle, or nullptr when `handle` is not open.
HostHandle* host_handle(uint16_t handle);
