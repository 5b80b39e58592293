// REN old new: the old name is resolved without regard to case, the new
// name is written in upper case in the old one's folder, and an existing
// file is never replaced; where both names are one file (a rename ended
// between its link and its unlink) the old name goes. Wildcards are not
// taken.
#include "host/command/rename.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/dos_names/dos_names.h"
#include "host/dos_names/folder_view.h"

namespace {

constexpr int failed = 1;
constexpr char not_renamed[] = "Duplicate file name or file not found\r\n";
constexpr char bad_parameter[] = "Invalid parameter\r\n";
constexpr char bad_count[] = "Invalid number of parameters\r\n";
constexpr char refused[] = "Access denied\r\n";

int say(const char* message) {
    fputs(message, stdout);
    return failed;
}

// Drive C: is the host's root; Z: is this program's own folder.
DosDrives own_drives() {
    DosDrives drives;
    char folder[PATH_MAX];
    drives.c_current = getcwd(folder, sizeof folder) != nullptr ? folder : "";
    const ssize_t length = readlink("/proc/self/exe", folder, sizeof folder - 1);
    drives.z_root = length > 0 ? host_parent(std::string(folder, static_cast<size_t>(length))) : "";
    drives.current_drive = dos_drive_c;
    return drives;
}

bool has_wildcard(const std::string& name) {
    return name.find_first_of("?*") != std::string::npos;
}

// Whether `first` and `second` are two names (hard links) of one plain file.
bool one_file(const std::string& first, const std::string& second) {
    struct stat one, other;
    return lstat(first.c_str(), &one) == 0 && lstat(second.c_str(), &other) == 0 &&
           S_ISREG(one.st_mode) && one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Moves `from` to `to` unless `to` exists, whatever the file system offers:
// where it has no rename that refuses to replace, a link and an unlink,
// which a kill between them leaves as one file under both names (the same
// rename run again completes it, see run_rename).
int move_without_replacing(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno == EEXIST) {
        return say(not_renamed);
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return say(refused);
    }
    // No RENAME_NOREPLACE here: a hard link fails, too, when `to` exists.
    if (link(from.c_str(), to.c_str()) != 0) {
        return say(errno == EEXIST ? not_renamed : refused);
    }
    if (unlink(from.c_str()) != 0) {
        unlink(to.c_str());
        return say(refused);
    }
    return 0;
}

}  // namespace

int run_rename(const std::vector<std::string>& arguments) {
    if (arguments.size() != 2) {
        return say(bad_count);
    }
    const std::string& old_name = arguments[0];
    const std::string& new_name = arguments[1];
    if (has_wildcard(old_name) || has_wildcard(new_name) ||
        new_name.find_first_of(":\\/") != std::string::npos) {
        return say(bad_parameter);
    }
    std::string new_canonical;
    if (!dos_canonical_name(new_name, true, &new_canonical)) {
        return say(bad_parameter);
    }
    DosLocation location;
    std::string old_canonical, old_host_name, existing;
    struct stat status;
    if (dos_locate(old_name.c_str(), own_drives(), &location) != 0 ||
        !dos_canonical_name(location.last, true, &old_canonical) ||
        !folder_find_entry(location.folder, old_canonical, &old_host_name) ||
        stat(host_join(location.folder, old_host_name).c_str(), &status) != 0 ||
        !S_ISREG(status.st_mode)) {
        return say(not_renamed);
    }
    if (folder_find_entry(location.folder, new_canonical, &existing)) {
        if (existing != old_host_name && one_file(host_join(location.folder, old_host_name),
                                                  host_join(location.folder, existing))) {
            // The rest of a rename cut short between its link and its
            // unlink: the old name goes.
            return unlink(host_join(location.folder, old_host_name).c_str()) == 0 ? 0
                                                                                  : say(refused);
        }
        return say(not_renamed);
    }
    return move_without_replacing(host_join(location.folder, old_host_name),
                                  host_join(location.folder, new_canonical));
}
