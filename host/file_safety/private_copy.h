// A link's own copy (private_copy.cpp): a DOS name that is a symbolic link or
// one of several hard links gets a plain file of its own with the same data,
// mode and date, put in place of the link whole; what the link led to is left
// as it was. A file opened by such a name is read where the link leads; the
// first change through the handle (a write, a cut, a date and time set)
// first makes the copy, which takes the change. Reads through links are left
// as they are.
#pragma once

#include <string>

// Makes the private copy for the name `host_path` in `folder`, whose data
// `descriptor` reads. Returns a descriptor of the copy, for reading and
// writing, at the position `descriptor` stands at; or -1 (nothing changed).
int private_copy(const std::string& folder, const std::string& host_path, int descriptor);
