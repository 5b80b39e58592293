// The file create makes for a DOS name, written apart and put in place whole
// at close (replacement_file.h): unnamed (O_TMPFILE) or hidden while it is
// written, locked while it is open, renamed over the name at the end.
#include "host/file_safety/replacement_file.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host/dos_names/dos_names.h"
#include "host/dos_names/folder_view.h"
#include "host/file_safety/folder_sync.h"

namespace {

constexpr char hidden_prefix[] = ".certmenu-new-";
constexpr int name_tries = 1000;
// A hidden name is the prefix, the file's inode number in decimal, a dash
// and this many hex digits drawn at random: nobody can take the names ahead
// of a run, and the inode number proves that a hidden file is one of ours.
constexpr size_t random_digits = 16;
constexpr mode_t new_file_mode = 0666;  // less the umask, as for any new file
// How many written bytes pile up before the disk is set to write them.
constexpr size_t write_behind_bytes = size_t{4} << 20;

// The hidden names this process's files have now, for the end at a signal
// (replacement_remove_unfinished); an empty entry is free. Changed only
// while the ending signals are held, so a handler never finds one half
// written.
constexpr size_t own_names_kept = 48;
char own_names[own_names_kept][PATH_MAX];

void own_name_add(const std::string& path) {
    for (char* entry : own_names) {
        if (entry[0] == '\0' && path.size() < PATH_MAX) {
            memcpy(entry, path.c_str(), path.size() + 1);
            return;
        }
    }
}

void own_name_remove(const std::string& path) {
    for (char* entry : own_names) {
        if (path == entry) {
            entry[0] = '\0';
            return;
        }
    }
}

// The signals that end a run through a handler, held back while a hidden
// name is made, renamed or removed: a handler that ends the run then finds
// the names the file has in the table, never one about to change.
class EndingSignalsHeld {
  public:
    EndingSignalsHeld() {
        sigset_t ending;
        sigemptyset(&ending);
        for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
            sigaddset(&ending, signal_number);
        }
        sigprocmask(SIG_BLOCK, &ending, &before_);
    }
    ~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

  private:
    sigset_t before_;
};

bool unnamed_files = true;
bool sync_fails = false;
// The folders whose stale hidden files this process has removed already.
std::vector<std::string> swept_folders;

// The empty files this process put in place (a create closed at once, as a
// copy's first step may make): a later create of the name removes such a
// file at once, so that the name is as before the run until the new file is
// whole.
struct MadeEmpty {
    dev_t device;
    ino_t inode;
};
constexpr size_t made_empty_kept = 16;
std::vector<MadeEmpty> made_empty;

bool was_made_empty(const struct stat& status) {
    for (const MadeEmpty& made : made_empty) {
        if (made.device == status.st_dev && made.inode == status.st_ino) {
            return true;
        }
    }
    return false;
}

void note_if_empty(int descriptor) {
    struct stat status;
    if (fstat(descriptor, &status) != 0 || status.st_size != 0) {
        return;
    }
    if (made_empty.size() == made_empty_kept) {
        made_empty.erase(made_empty.begin());
    }
    made_empty.push_back({status.st_dev, status.st_ino});
}

std::string random_hex() {
    unsigned char bytes[random_digits / 2];
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        // No random bytes to be had: the time and the process stand in (a
        // name that is taken already is drawn again).
        timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        const unsigned long long mixed = static_cast<unsigned long long>(now.tv_nsec) ^
                                         (static_cast<unsigned long long>(getpid()) << 32) ^
                                         static_cast<unsigned long long>(now.tv_sec);
        memcpy(bytes, &mixed, sizeof bytes);
    }
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

// The hidden name in `folder` for the file whose inode is `inode`.
std::string hidden_name(const std::string& folder, ino_t inode) {
    return host_join(folder, hidden_prefix + std::to_string(inode) + "-" + random_hex());
}

// Whether `name` is a hidden name for the inode `inode`.
bool names_inode(const std::string& name, ino_t inode) {
    const std::string prefix = hidden_prefix + std::to_string(inode) + "-";
    if (name.compare(0, prefix.size(), prefix) != 0 ||
        name.size() != prefix.size() + random_digits) {
        return false;
    }
    return name.find_first_not_of("0123456789abcdef", prefix.size()) == std::string::npos;
}

ino_t inode_of(int descriptor) {
    struct stat status;
    return fstat(descriptor, &status) == 0 ? status.st_ino : 0;
}

std::string descriptor_path(int descriptor) {
    return "/proc/self/fd/" + std::to_string(descriptor);
}

// An unnamed file in `folder`, or -1 when the file system has none (or it
// could not be named later through /proc).
int open_unnamed(const std::string& folder) {
    if (!unnamed_files) {
        return -1;
    }
    const int descriptor = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, new_file_mode);
    if (descriptor < 0) {
        return -1;
    }
    if (access(descriptor_path(descriptor).c_str(), F_OK) != 0) {
        close(descriptor);
        return -1;
    }
    return descriptor;
}

// A new file with a hidden name: made under a random name first, then
// given the name that holds its inode number.
int open_hidden(const std::string& folder, std::string* name) {
    const EndingSignalsHeld held;
    for (int attempt = 0; attempt < name_tries; ++attempt) {
        const std::string first = host_join(folder, hidden_prefix + random_hex());
        const int descriptor =
            open(first.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, new_file_mode);
        if (descriptor < 0 && errno == EEXIST) {
            continue;
        }
        if (descriptor < 0) {
            return -1;
        }
        *name = hidden_name(folder, inode_of(descriptor));
        if (rename(first.c_str(), name->c_str()) != 0) {
            const int error = errno;
            unlink(first.c_str());
            close(descriptor);
            errno = error;
            return -1;
        }
        own_name_add(*name);
        return descriptor;
    }
    errno = EEXIST;
    return -1;
}

// Gives the unnamed file behind `descriptor` a hidden name.
bool name_unnamed(int descriptor, const std::string& folder, std::string* name) {
    for (int attempt = 0; attempt < name_tries; ++attempt) {
        *name = hidden_name(folder, inode_of(descriptor));
        if (linkat(AT_FDCWD, descriptor_path(descriptor).c_str(), AT_FDCWD, name->c_str(),
                   AT_SYMLINK_FOLLOW) == 0) {
            own_name_add(*name);
            return true;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    name->clear();
    return false;
}

// fsync, where the file system has it.
bool synced(int descriptor) {
    if (sync_fails) {
        errno = EIO;
        return false;
    }
    return fsync(descriptor) == 0 || errno == EINVAL || errno == EROFS;
}

}  // namespace

void replacement_use_unnamed_files(bool use) {
    unnamed_files = use;
}

void replacement_fail_syncs(bool fail) {
    sync_fails = fail;
}

int replacement_open(const std::string& folder, const std::string& host_path,
                     ReplacementFile* file) {
    file->folder = folder;
    file->host_path = host_path;
    file->temporary.clear();
    file->written = false;
    file->fell_short = false;
    file->unstarted_bytes = 0;
    file->padding = BlockPadding{};
    struct stat old;
    file->old_file =
        lstat(host_path.c_str(), &old) == 0 && S_ISREG(old.st_mode) && old.st_nlink == 1;
    file->old_device = file->old_file ? old.st_dev : 0;
    file->old_inode = file->old_file ? old.st_ino : 0;
    replacement_remove_stale_once(folder);
    int descriptor = open_unnamed(folder);
    if (descriptor < 0) {
        descriptor = open_hidden(folder, &file->temporary);
    }
    if (descriptor < 0) {
        return -1;
    }
    // Held until the descriptor is closed, whichever way the process ends.
    flock(descriptor, LOCK_EX | LOCK_NB);
    if (file->old_file && old.st_size == 0 && was_made_empty(old) &&
        unlink(host_path.c_str()) == 0) {
        file->old_file = false;
    }
    return descriptor;
}

void replacement_wrote(int descriptor, ReplacementFile* file, size_t bytes) {
    file->written = true;
    file->unstarted_bytes += bytes;
    if (file->unstarted_bytes >= write_behind_bytes) {
        // The whole file: only its pages not yet on their way are written.
        sync_file_range(descriptor, 0, 0, SYNC_FILE_RANGE_WRITE);
        file->unstarted_bytes = 0;
    }
}

bool replacement_finish(int descriptor, ReplacementFile* file) {
    struct stat status;
    const bool never_written =
        !file->written && fstat(descriptor, &status) == 0 && status.st_size == 0;
    if (file->fell_short || !padding_remove(descriptor, &file->padding) ||
        (!never_written && !synced(descriptor))) {
        replacement_discard(file);
        return false;
    }
    // An unnamed file takes a free name with one link; a name in use is
    // replaced by a rename from a hidden name, which never leaves it free.
    const bool linked =
        file->temporary.empty() && linkat(AT_FDCWD, descriptor_path(descriptor).c_str(), AT_FDCWD,
                                          file->host_path.c_str(), AT_SYMLINK_FOLLOW) == 0;
    if (!linked) {
        const EndingSignalsHeld held;
        if ((file->temporary.empty() &&
             !name_unnamed(descriptor, file->folder, &file->temporary)) ||
            rename(file->temporary.c_str(), file->host_path.c_str()) != 0) {
            replacement_discard(file);
            return false;
        }
        own_name_remove(file->temporary);
    }
    file->temporary.clear();
    file->old_file = false;
    sync_folder(file->folder);
    note_if_empty(descriptor);
    return true;
}

void replacement_discard(ReplacementFile* file) {
    if (!file->temporary.empty()) {
        const EndingSignalsHeld held;
        unlink(file->temporary.c_str());
        own_name_remove(file->temporary);
        file->temporary.clear();
    }
    file->old_file = false;
}

void replacement_remove_unfinished() {
    for (char* entry : own_names) {
        if (entry[0] != '\0') {
            unlink(entry);
            entry[0] = '\0';
        }
    }
}

int replacement_create(const std::string& folder, const std::string& host_path,
                       const struct stat* existing, ReplacementFile* file) {
    const bool plain_file = existing != nullptr && !name_is_link(host_path);
    const int descriptor = replacement_open(folder, host_path, file);
    if (descriptor >= 0 && plain_file) {
        fchmod(descriptor, existing->st_mode & 07777);  // the mode of the file it replaces
    }
    return descriptor;
}

bool replacement_made_empty(const struct stat& status) {
    return S_ISREG(status.st_mode) && status.st_size == 0 && was_made_empty(status);
}

void replacement_fell_short(ReplacementFile* file) {
    file->fell_short = true;
}

bool name_is_link(const std::string& host_path) {
    struct stat status;
    return lstat(host_path.c_str(), &status) == 0 &&
           (S_ISLNK(status.st_mode) || status.st_nlink > 1);
}

bool replacement_free_old(ReplacementFile* file) {
    struct stat old;
    if (!file->old_file || lstat(file->host_path.c_str(), &old) != 0 ||
        old.st_dev != file->old_device || old.st_ino != file->old_inode) {
        return false;
    }
    file->old_file = false;
    return unlink(file->host_path.c_str()) == 0;
}

void replacement_remove_stale(const std::string& folder) {
    const FolderListing* listing = folder_listing(folder);
    if (listing == nullptr) {
        return;
    }
    const std::string prefix = hidden_prefix;
    std::vector<std::string> candidates;
    for (const std::string& name : listing->dot_names) {
        if (name.compare(0, prefix.size(), prefix) == 0) {
            candidates.push_back(name);
        }
    }
    for (const std::string& name : candidates) {
        const std::string path = host_join(folder, name);
        const int descriptor = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0) {
            continue;
        }
        struct stat status;
        if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_nlink == 1 &&
            status.st_uid == geteuid() && names_inode(name, status.st_ino) &&
            flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
            unlink(path.c_str());
        }
        close(descriptor);
    }
}

void replacement_remove_stale_once(const std::string& folder) {
    for (const std::string& swept : swept_folders) {
        if (swept == folder) {
            return;
        }
    }
    swept_folders.push_back(folder);
    replacement_remove_stale(folder);
}
