// Resolution of the DOS paths that the host's file and launch services take
// (host_target), over the drives of drive_services.cpp.
#include "host/dos/dos_paths.h"

#include <dirent.h>
#include <string.h>
#include <time.h>

#include <map>
#include <utility>
#include <vector>

#include "dos/layouts.h"
#include "host/dos/drive_services.h"

namespace {

// The folders' DOS names as last read, so that the many lookups of one
// command (every PATH folder, and the folders on the way to it, for
// RENAME.COM, then RENAME.EXE) read each folder once. A listing is used
// again only while the folder has the same modification and status change
// times, so a change made since by anyone (this DOS, a child, another
// process) has it read afresh. File systems stamp a change with a coarse
// clock (a timer tick; two seconds on FAT), so a change made just after the
// listing could carry the time the folder already had: a folder modified
// less than racy_seconds before the listing is not kept.
struct FolderListing {
    struct timespec modified;
    struct timespec changed;
    // The host names of up to 12 characters: no longer one is a DOS name.
    std::vector<std::string> names;
};
constexpr time_t racy_seconds = 3;
// By device and inode, so that a folder reached through a link is read once.
std::map<std::pair<dev_t, ino_t>, FolderListing> listings;

bool same_time(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The folder's names for FolderListing; false when it cannot be read.
bool read_names(const std::string& folder, std::vector<std::string>* names) {
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr) {
        return false;
    }
    while (const dirent* item = readdir(directory)) {
        if (strlen(item->d_name) <= dos_padded_size + 1) {
            names->emplace_back(item->d_name);
        }
    }
    closedir(directory);
    return true;
}

bool folds_to(const std::string& host_name, const std::string& canonical) {
    if (host_name.size() != canonical.size()) {
        return false;
    }
    for (size_t i = 0; i < canonical.size(); ++i) {
        if (dos_fold(host_name[i]) != canonical[i]) {
            return false;
        }
    }
    return true;
}

// dos_find_entry through the listings, for a valid DOS name `canonical`
// (both callers have checked it with dos_canonical_name).
bool cached_find_entry(const std::string& folder, const std::string& canonical,
                       std::string* host_name) {
    struct timespec now;
    struct stat status;
    if (clock_gettime(CLOCK_REALTIME, &now) != 0 || stat(folder.c_str(), &status) != 0 ||
        !S_ISDIR(status.st_mode)) {
        return dos_find_entry(folder, canonical, host_name);
    }
    const std::pair<dev_t, ino_t> key{status.st_dev, status.st_ino};
    auto kept = listings.find(key);
    if (kept == listings.end() || !same_time(kept->second.modified, status.st_mtim) ||
        !same_time(kept->second.changed, status.st_ctim)) {
        FolderListing listing{status.st_mtim, status.st_ctim, {}};
        if (now.tv_sec - status.st_mtim.tv_sec <= racy_seconds ||
            !read_names(folder, &listing.names)) {
            listings.erase(key);
            return dos_find_entry(folder, canonical, host_name);
        }
        kept = listings.insert_or_assign(key, std::move(listing)).first;
    }
    // The host names behind a valid DOS name are exactly those that fold to
    // it; of several, DOS sees the byte-wise smallest.
    bool found = false;
    for (const std::string& name : kept->second.names) {
        if (folds_to(name, canonical) && (!found || name < *host_name)) {
            *host_name = name;
            found = true;
        }
    }
    return found;
}

bool is_device_name(const std::string& component, const char* device) {
    return folds_to(component.substr(0, component.find('.')), device);
}

}  // namespace

bool host_entry_status(const std::string& path, struct stat* status) {
    if (stat(path.c_str(), status) == 0) {
        return true;
    }
    if (lstat(path.c_str(), status) != 0 || !S_ISLNK(status->st_mode)) {
        return false;
    }
    status->st_mode = S_IFREG | S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
    status->st_size = 0;
    return true;
}

uint16_t host_target(const char* path, HostTarget* target) {
    const uint16_t error = dos_locate(path, host_drives(), &target->location, cached_find_entry);
    if (error != 0) {
        return error;
    }
    const std::string& last = target->location.last;
    target->exists = false;
    target->device = is_device_name(last, "CON")   ? DosDevice::Console
                     : is_device_name(last, "NUL") ? DosDevice::Null
                                                   : DosDevice::None;
    if (target->device != DosDevice::None) {
        target->name = last;
        return 0;
    }
    if (!dos_canonical_name(last, true, &target->name)) {
        return dos_error::path_not_found;
    }
    std::string host_name;
    if (cached_find_entry(target->location.folder, target->name, &host_name)) {
        target->host_path = host_join(target->location.folder, host_name);
        target->exists = host_entry_status(target->host_path, &target->status);
        if (target->exists) {
            return 0;
        }
    }
    target->host_path = host_join(target->location.folder, target->name);
    return 0;
}
