// The host's table of DOS file handles (handle_table.cpp), shared by the
// file and stamp services. Handles 0 to 2 start as the console.
#pragma once

#include <stdint.h>
#include <time.h>

#include "dos/dos.h"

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
// The first free handle, or -1 when the table is full.
int host_free_handle();
// Fills the free `handle`; the result open and create return.
DosResult host_take_handle(int handle, HandleKind kind, int descriptor, bool readable,
                           bool writable);
// Marks an open handle closed (its descriptor is the caller's to close).
void host_release_handle(HostHandle* open);
