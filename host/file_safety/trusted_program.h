// Whether a program found in a folder may be started on the user's behalf
// (trusted_program.cpp): nobody but the user or root could have put it
// there or changed it. A program in a shared place (a folder others may
// write to, another user's file) could be anyone's.
#pragma once

#include <string>

// True when the file at `host_path` (what it leads to, for a link) belongs
// to this user or to root and neither its group nor others may write it,
// and the folder that holds it (and the folder of its name, for a link)
// belongs to this user or to root and neither its group nor others may
// write it, unless the folder is sticky (there only a file's owner, the
// folder's and root may replace the file).
bool trusted_program(const std::string& host_path);
