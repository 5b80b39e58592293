// The host's table of DOS file handles (handle_table.cpp), shared by the
// file and stamp services. Handles 0 to 2 start as the console.
#pragma once

#include <stdint.h>
#include <time.h>

#include <string>

#include "dos/dos.h"
#include "host/file_safety/replacement_file.h"

enum class HandleKind { Closed, Console, Null, File };

struct HostHandle {
    HandleKind kind = HandleKind::Closed;
    int descriptor = -1;  // for File
    bool readable = false;
    bool writable = false;
    bool stamp_set = false;  // a stamp was set: it is applied again at close
    time_t stamp = 0;
    // The DOS name the file was opened or created by: its host folder and
    // canonical name.
    std::string folder;
    std::string dos_name;
    // Made by create: the new file takes the name at close.
    bool replacing = false;
    ReplacementFile replacement;
    bool dropped = false;  // the name was deleted while the handle was open
    // Opened for writing by a name that is a link: the descriptor reads what
    // the link leads to, and the first change gives the name a private copy.
    bool through_link = false;
    std::string host_path;  // the link's host path
};

// The open handle, or nullptr when `handle` is not open.
HostHandle* host_handle(uint16_t handle);
// The first free handle, or -1 when the table is full.
int host_free_handle();
// Fills the free `handle` (the rest of its record as a fresh one); the
// result open and create return.
DosResult host_take_handle(int handle, HandleKind kind, int descriptor, bool readable,
                           bool writable);
// Before a change through an open file handle: a handle opened through a
// link gives the name a private copy first, which the handle writes from
// then on. False when no copy could be made (nothing is to be changed).
bool host_own_file(HostHandle* open);
// Closes an open handle as DOS does: a stamp set is applied, a created file
// takes its name, the descriptor is closed. False when the file could not
// be put in place or closed.
bool host_close_handle(HostHandle* open);
// The open handle of a file that create made for the DOS name `dos_name`
// in `folder` and that still waits to take the name, or nullptr.
HostHandle* host_created_file(const std::string& folder, const std::string& dos_name);
// Every file handle closed, as DOS closes them when a program terminates.
void host_close_files();
