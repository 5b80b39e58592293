// The file create makes for a DOS name, written apart and put in place whole
// at close (replacement_file.h): unnamed (O_TMPFILE) or hidden while it is
// written, locked while it is open, renamed over the name at the end.
#include "replacement_file.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host/dos_names/dos_names.h"

namespace {

constexpr char hidden_prefix[] = ".certmenu-new-";
constexpr int name_tries = 1000;
constexpr mode_t new_file_mode = 0666;  // less the umask, as for any new file
// How many written bytes pile up before the disk is set to write them.
constexpr size_t write_behind_bytes = size_t{4} << 20;

bool unnamed_files = true;
unsigned long name_counter = 0;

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

// A hidden name in `folder` not used before by this process.
std::string next_hidden_name(const std::string& folder) {
    ++name_counter;
    return host_join(folder, std::string(hidden_prefix) + std::to_string(getpid()) + "-" +
                                 std::to_string(name_counter));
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

int open_hidden(const std::string& folder, std::string* name) {
    for (int attempt = 0; attempt < name_tries; ++attempt) {
        *name = next_hidden_name(folder);
        const int descriptor =
            open(name->c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, new_file_mode);
        if (descriptor >= 0 || errno != EEXIST) {
            return descriptor;
        }
    }
    errno = EEXIST;
    return -1;
}

// Gives the unnamed file behind `descriptor` a hidden name.
bool name_unnamed(int descriptor, const std::string& folder, std::string* name) {
    for (int attempt = 0; attempt < name_tries; ++attempt) {
        *name = next_hidden_name(folder);
        if (linkat(AT_FDCWD, descriptor_path(descriptor).c_str(), AT_FDCWD, name->c_str(),
                   AT_SYMLINK_FOLLOW) == 0) {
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
    return fsync(descriptor) == 0 || errno == EINVAL || errno == EROFS;
}

void sync_folder(const std::string& folder) {
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        fsync(descriptor);
        close(descriptor);
    }
}

}  // namespace

void replacement_use_unnamed_files(bool use) {
    unnamed_files = use;
}

int replacement_open(const std::string& folder, const std::string& host_path,
                     ReplacementFile* file) {
    file->folder = folder;
    file->host_path = host_path;
    file->temporary.clear();
    struct stat old;
    file->old_file =
        lstat(host_path.c_str(), &old) == 0 && S_ISREG(old.st_mode) && old.st_nlink == 1;
    file->old_device = file->old_file ? old.st_dev : 0;
    file->old_inode = file->old_file ? old.st_ino : 0;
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
    if ((!never_written && !synced(descriptor)) ||
        (file->temporary.empty() && !name_unnamed(descriptor, file->folder, &file->temporary))) {
        replacement_discard(file);
        return false;
    }
    if (rename(file->temporary.c_str(), file->host_path.c_str()) != 0) {
        replacement_discard(file);
        return false;
    }
    file->temporary.clear();
    file->old_file = false;
    if (!never_written) {
        sync_folder(file->folder);
    }
    note_if_empty(descriptor);
    return true;
}

void replacement_discard(ReplacementFile* file) {
    if (!file->temporary.empty()) {
        unlink(file->temporary.c_str());
        file->temporary.clear();
    }
    file->old_file = false;
}

int replacement_create(const std::string& folder, const std::string& host_path,
                       const struct stat* existing, ReplacementFile* file, bool* replacing) {
    const bool plain_file = existing != nullptr && !name_is_link(host_path);
    int descriptor = replacement_open(folder, host_path, file);
    *replacing = descriptor >= 0;
    if (!*replacing && plain_file && (errno == EACCES || errno == EPERM)) {
        // A folder this user may not add files to: the plain file is cut to
        // nothing and written in place.
        descriptor = open(host_path.c_str(), O_RDWR | O_TRUNC | O_CLOEXEC);
    }
    if (descriptor >= 0 && *replacing && plain_file) {
        fchmod(descriptor, existing->st_mode & 07777);  // the mode of the file it replaces
    }
    return descriptor;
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
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr) {
        return;
    }
    const std::string prefix = hidden_prefix;
    while (const dirent* entry = readdir(listing)) {
        if (std::string(entry->d_name).compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        const std::string path = host_join(folder, entry->d_name);
        const int descriptor = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0) {
            continue;
        }
        struct stat status;
        if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
            flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
            unlink(path.c_str());
        }
        close(descriptor);
    }
    closedir(listing);
}
