// Resolution of the DOS paths that the host's file and launch services take
// (host_target), over the drives of drive_services.cpp.
#include "dos_paths.h"

#include <dirent.h>
#include <string.h>
#include <time.h>

#include <map>
#include <unordered_map>
#include <utility>

#include "drive_services.h"
#include "host/dos_names/dos_errors.h"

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
    // Each host name of up to 12 characters (no longer one is a DOS name)
    // folded to upper case, and the byte-wise smallest host name that folds
    // to it. The host names behind a valid DOS name are exactly those that
    // fold to it, so a lookup needs no closer look at the others.
    std::unordered_map<std::string, std::string> names;
};
constexpr time_t racy_seconds = 3;
// By device and inode, so that a folder reached through a link is read once.
std::map<std::pair<dev_t, ino_t>, FolderListing> listings;

bool same_time(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The folder's names for FolderListing; false when it cannot be read.
bool read_names(const std::string& folder, std::unordered_map<std::string, std::string>* names) {
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr) {
        return false;
    }
    while (const dirent* item = readdir(directory)) {
        const size_t length = strlen(item->d_name);
        if (length > dos_padded_size + 1) {
            continue;
        }
        std::string folded(item->d_name, length);
        for (char& character : folded) {
            character = dos_fold(character);
        }
        const auto [entry, added] = names->try_emplace(folded, item->d_name);
        if (!added && strcmp(item->d_name, entry->second.c_str()) < 0) {
            entry->second = item->d_name;
        }
    }
    closedir(directory);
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
    const auto entry = kept->second.names.find(canonical);
    if (entry == kept->second.names.end()) {
        return false;
    }
    *host_name = entry->second;
    return true;
}

bool is_device_name(const std::string& component, const char* device) {
    const std::string base = component.substr(0, component.find('.'));
    if (base.size() != strlen(device)) {
        return false;
    }
    for (size_t i = 0; i < base.size(); ++i) {
        if (dos_fold(base[i]) != device[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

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
        return host_error::path_not_found;
    }
    std::string host_name;
    if (cached_find_entry(target->location.folder, target->name, &host_name)) {
        target->host_path = host_join(target->location.folder, host_name);
        target->exists = stat(target->host_path.c_str(), &target->status) == 0;
        if (target->exists) {
            return 0;
        }
    }
    target->host_path = host_join(target->location.folder, target->name);
    return 0;
}
