// The file that create (3Ch) makes for a DOS name, written apart from the
// name and put in place of it whole when its handle is closed
// (replacement_file.cpp). So the name never leads to part of a file, even
// after a signal, a kill or a power cut, and a name that was a link is
// replaced by a file of its own, never written through (DOS has no links).
//
// Until the close the name shows what it showed before (the old file, or
// none; an empty file this run made there goes at once) to searches, opens
// and other programs. A delete of the name meanwhile drops the new file and
// removes the old one, as DOS's delete of the name leaves no file; a second
// create of the name drops the first one's file. On a full disk the old
// file is removed to make room, as DOS's create has freed its space already.
// A file that a write could not wholly go to (a full disk, a size limit, a
// failure) never takes the name: its close fails, so a copy that failed is
// never put in place, not even for a moment before it is removed.
//
// The file is unnamed while it is written (O_TMPFILE), so that however the
// process ends it leaves nothing behind. It gets a hidden name in the
// name's folder just before it takes the name, or from the start where the
// file system has no unnamed files: ".certmenu-new-", its inode number, "-"
// and 16 random hex digits (no DOS name, so DOS never sees it; random, so
// nobody can take the names ahead). A run ended by force may leave such a
// file; the next run that creates a file in the folder removes it, and only
// files that prove to be ours so: a plain file of this user, one name, the
// inode number in its name its own, not locked. The file is locked (flock)
// for as long as it is open, so that only the files of ended processes are
// taken for stale ones.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "host/file_safety/padded_writes.h"

struct ReplacementFile {
    std::string folder;     // host folder of the name
    std::string host_path;  // the name's host path, where the file goes
    std::string temporary;  // the file's hidden name; empty while it has none
    // A plain file (one name, no link) stood at host_path when the
    // replacement began: its space may be freed early (replacement_free_old).
    bool old_file = false;
    dev_t old_device = 0;
    ino_t old_inode = 0;
    bool written = false;        // a write or a cut went to the file
    bool fell_short = false;     // a write stored less than it was given
    size_t unstarted_bytes = 0;  // written since the disk was last set to work
    BlockPadding padding;        // its writes fill whole blocks (padded_writes.h)
};

// The new file that create writes for the name `host_path` in `folder`,
// whose entry is `existing` (nullptr when there is none): a replacement
// (replacement_open) with the mode of the plain file it replaces, or, for a
// new name, 0666 less the umask, as for any new file. In a folder this user
// may not add files to there is none (EACCES): a file is never cut and
// written in place, where a full disk or a signal would leave part of it.
// Returns its descriptor, or -1 with errno set.
int replacement_create(const std::string& folder, const std::string& host_path,
                       const struct stat* existing, ReplacementFile* file);

// Whether the file `status` describes is an empty file that this process
// put in place (a create closed at once): a create of its name may take its
// place, read-only though the umask made it.
bool replacement_made_empty(const struct stat& status);

// A write through the file's descriptor stored less than it was given: the
// file will not take the name (replacement_finish fails).
void replacement_fell_short(ReplacementFile* file);

// The name is a symbolic link or one of several hard links.
bool name_is_link(const std::string& host_path);

// Opens a new empty file for `host_path` in `folder`, for reading and
// writing. Returns its descriptor, or -1 with errno set. An empty file that
// this process put at the name before (a create closed at once) is removed
// now: until the new file is whole the name is as it was before the run.
int replacement_open(const std::string& folder, const std::string& host_path,
                     ReplacementFile* file);

// Puts the file in place of the name: its padding cut off, its data on disk, then the name (a
// link when the name is free and the file unnamed, else a rename), then the
// folder's entry on disk. A file that is empty and was never written has
// no data for the disk. False when it could not be put in
// place (a write fell short, its data could not be put on disk, the name
// could not be taken); it is discarded then. The descriptor stays open.
bool replacement_finish(int descriptor, ReplacementFile* file);

// After a write or a cut of `bytes` bytes through the descriptor: the file is
// no longer one that was never written, and once enough bytes have piled up
// the disk is set to write them now (sync_file_range, which does not wait),
// so that the copy and the disk work at once and the fsync at close has
// little left to wait for. Nothing the program sees changes.
void replacement_wrote(int descriptor, ReplacementFile* file, size_t bytes);

// Nothing goes in place: the file's hidden name, if it has one, is removed.
// The caller closes the descriptor.
void replacement_discard(ReplacementFile* file);

// Removes the old plain file at the name now, to free its space (the disk
// is full): on DOS, create has emptied it already. False when there is none
// to remove (it was a link, it is gone, or it was removed before).
bool replacement_free_old(ReplacementFile* file);

// Removes the hidden files that processes of this user which ended by force
// left in `folder`: those whose names prove them ours and that nobody holds
// locked.
void replacement_remove_stale(const std::string& folder);
// The same, once in each folder for the life of the process: the first
// replacement_open in a folder calls it, and a flow does for the current
// directory before it changes anything.
void replacement_remove_stale_once(const std::string& folder);

// For the end at a signal (async-signal-safe): the hidden names of this
// process's files not yet in place are removed, so that a signal the
// program catches leaves no file of its own. The signals that end a run
// (SIGINT, SIGTERM, SIGHUP, SIGQUIT) wait while such a name is made,
// renamed or removed.
void replacement_remove_unfinished();

// Whether unnamed files are used where the file system has them (the
// default); tests turn it off to run the hidden-name way.
void replacement_use_unnamed_files(bool use);

// Tests make every fsync of a new file fail, as a failing disk would.
void replacement_fail_syncs(bool fail);
