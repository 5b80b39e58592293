// Files that create made and that were closed with nothing written (a
// copy's first step, create and close, when its destination is new), held
// apart (held_creates.cpp). To DOS the name holds an empty file from the
// close on; on the host the empty file takes the name only when a later
// call could see it (an open, a delete, a search, a program started, the
// end of the run). A create of the name anew, as the copy's second step
// makes, drops it unseen: so a run ended between the two leaves no empty
// file at the name, and the name holds no file before the copy is whole.
#pragma once

#include <string>

#include "host/dos/handle_table.h"

// At the close of `open`, a handle of create: when nothing was done through
// it (no write, no cut, no date and time set), its file is held (the
// descriptor with it) and true returned; the caller then only clears the
// handle. (An empty copy sets the date: it is whole, and takes the name.)
bool host_hold_empty_create(HostHandle* open);

// A create of the DOS name `dos_name` in `folder` anew: the file held for
// it, if any, is dropped. True when there was one.
bool host_drop_empty_create(const std::string& folder, const std::string& dos_name);

// The file held for the name, if any: whether it is read-only (its mode
// taken from the create's attribute). False when none is held.
bool host_held_empty_create(const std::string& folder, const std::string& dos_name,
                            bool* read_only);

// Every held file takes its name now (a call that could see it comes).
void host_settle_empty_creates();
