// Host folders as DOS sees them, each read once and then kept up to date
// (folder_view.cpp), for the host DOS, its folder checks and the stand-in
// interpreter.
//
// A folder's listing is kept only while no change to it can go unseen: an
// inotify watch on the folder reports every name made, removed or moved in
// it, by this process, its children or anyone else, and each use first reads
// the reports that have come and applies them. A folder's times would not
// do: file systems stamp a change with a coarse clock. Where a watch cannot
// be had (no inotify, too many watches, a file system whose changes may come
// from elsewhere, such as a network's), or when the reports overflowed, the
// folder is read again at each use.
//
// A forked process shares its parent's watch: it uses the listings it
// inherited while no report has come since (its parent waits for it), and
// keeps its own from the first one on. A built-in program, which starts as
// if by exec, gets no watch: folder_view_start_program checks, just before
// it starts, that the listings it inherits are still true, and hands them
// to it as they stand then.
//
// A process that ends with watches still on its folders waits in the kernel
// (about 15 ms) while they are torn down with its descriptor. So a run that
// ends removes them first (folder_view_end_run) and leaves the descriptor to
// close with the process: by then the removal has finished in the kernel's
// own time, and the close has nothing to wait for. Closing at once after the
// removal would wait all the same.
#pragma once

#include <string>
#include <vector>

#include "host/dos_names/dos_name_table.h"
#include "host/dos_names/dos_names.h"

struct FolderListing {
    DosNameTable dos_names;
    // Names beginning with a dot, which DOS never sees ("." and ".." left out).
    std::vector<std::string> dot_names;
};

// The folder's listing as it stands; nullptr, with errno set, when it cannot
// be read. The listing may change at the next call of any function here.
const FolderListing* folder_listing(const std::string& folder);

// The host name that the valid canonical DOS name `canonical` denotes in
// `folder` (a DosEntryLookup).
bool folder_find_entry(const std::string& folder, const std::string& canonical,
                       std::string* host_name);

// The folder's DOS names that the 11-character search template matches,
// sorted, one entry per DOS name. Empty when the folder cannot be read.
std::vector<DosEntry> folder_matching_entries(const std::string& folder,
                                              const std::string& search_template);

// Whether folders are watched where they can be (the default); tests turn it
// off to run the way of file systems that cannot be watched.
void folder_view_use_watches(bool use);

// The run looks at no folder again (it is ending): every watch is removed
// and the listings are dropped; a folder asked for after all is read again
// at each use, unwatched, until folder_view_new_run.
void folder_view_end_run();

// A fresh run of the host DOS (host_reset_files): folders are watched again.
void folder_view_new_run();

// Applies the changes reported so far, before a fork: the child then
// inherits listings that need nothing more.
void folder_view_catch_up();

// The watch's descriptor, or -1: a forked child that starts a built-in
// program keeps it open until folder_view_start_program.
int folder_view_descriptor();

// In a forked child, just before a built-in program starts: the inherited
// listings stay only when no change has been reported since the parent last
// read its reports; the watch is closed, and the program gets no other.
void folder_view_start_program();
