// Folder listings kept true by an inotify watch (folder_view.h).
#include "host/dos_names/folder_view.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <pthread.h>
#include <stddef.h>
#include <string.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>

namespace {

constexpr uint32_t watched_changes =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_ONLYDIR;
// The PATH folders, the current one and a few more.
constexpr size_t kept_most = 16;
// File systems whose every change goes through this kernel, and so reaches
// the watch; a network's or a FUSE file system's may come from elsewhere.
constexpr long reported_file_systems[] = {EXT4_SUPER_MAGIC, XFS_SUPER_MAGIC, BTRFS_SUPER_MAGIC,
                                          F2FS_SUPER_MAGIC, TMPFS_MAGIC,     RAMFS_MAGIC,
                                          MSDOS_SUPER_MAGIC};
constexpr size_t report_buffer_bytes = 16384;
constexpr size_t max_expected = size_t{1} << 20;  // names room is made for at once
constexpr size_t folder_bytes_a_name = 24;        // read_names tells why

struct KeptListing {
    dev_t device;
    ino_t inode;
    int watch;
    unsigned long long used;
    FolderListing listing;
};

int watch_descriptor = -1;
bool forked = false;  // since the watch was made: it is the parent's, shared
bool watches_used = true;
bool program_started = false;  // a built-in program runs in this process: no watch
bool run_ended = false;        // the run looks at no folder again: no watch
// Never destroyed: a process that ends has no need to free every name.
std::vector<KeptListing>& kept = *new std::vector<KeptListing>;  // only while there is a watch
unsigned long long uses = 0;
FolderListing& unkept = *new FolderListing;  // a folder read without a watch, until the next call

void note_fork() {
    forked = true;
}

bool is_dot_or_dot_dot(const char* name) {
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

void add_name(FolderListing* listing, const char* name, size_t length) {
    if (is_dot_or_dot_dot(name)) {
        return;
    }
    if (name[0] != '.') {
        listing->dos_names.add(name, length);
    } else if (std::find(listing->dot_names.begin(), listing->dot_names.end(), name) ==
               listing->dot_names.end()) {
        listing->dot_names.emplace_back(name);
    }
}

void remove_name(FolderListing* listing, const char* name) {
    if (name[0] != '.') {
        listing->dos_names.remove(name, strlen(name));
        return;
    }
    auto& dots = listing->dot_names;
    dots.erase(std::remove(dots.begin(), dots.end(), name), dots.end());
}

// A record holds its own length, not its name's; the name is padded with
// NULs up to the record's end.
constexpr size_t record_name_offset = offsetof(dirent64, d_name);
// One read of a folder of many thousands of names takes this much at a time.
constexpr size_t listing_buffer_bytes = 65536;

// Reads the folder open as `directory` (the descriptor is closed). False,
// with errno set, when it cannot be read. The kernel's records are read
// in place, 64 KiB at a time, each name's length taken from its record.
bool read_names(int directory, FolderListing* listing) {
    // A folder's size on disk grows with its names: about 24 bytes a name
    // of a DOS name's length, slack included, on ext4. Room for more than
    // that costs pages that are never used; a folder of shorter entries
    // grows its table once on the way.
    struct stat status;
    const size_t expected =
        fstat(directory, &status) == 0 && status.st_size > 0
            ? std::min(static_cast<size_t>(status.st_size) / folder_bytes_a_name, max_expected)
            : 0;
    listing->dos_names.clear(expected);
    listing->dot_names.clear();
    alignas(dirent64) static char buffer[listing_buffer_bytes];
    for (;;) {
        const ssize_t got = getdents64(directory, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            const int error = got < 0 ? errno : 0;
            close(directory);
            errno = error;
            return error == 0;
        }
        for (ssize_t at = 0; at < got;) {
            const auto* record = reinterpret_cast<const dirent64*>(buffer + at);
            add_name(listing, record->d_name,
                     strnlen(record->d_name, record->d_reclen - record_name_offset));
            at += record->d_reclen;
        }
    }
}

void forget(std::vector<KeptListing>::iterator listing) {
    if (!forked) {
        inotify_rm_watch(watch_descriptor, listing->watch);
    }
    kept.erase(listing);
}

void forget_all() {
    while (!kept.empty()) {
        forget(kept.end() - 1);
    }
}

void close_watch() {
    kept.clear();
    close(watch_descriptor);
    watch_descriptor = -1;
}

void apply(const inotify_event& event) {
    if ((event.mask & IN_Q_OVERFLOW) != 0) {
        forget_all();  // reports were lost: every folder is read again
        return;
    }
    const auto listing = std::find_if(
        kept.begin(), kept.end(), [&event](const KeptListing& k) { return k.watch == event.wd; });
    if (listing == kept.end()) {
        return;
    }
    if ((event.mask & (IN_IGNORED | IN_DELETE_SELF | IN_UNMOUNT)) != 0) {
        kept.erase(listing);  // the watch is gone with the folder
    } else if (event.len > 0 && (event.mask & (IN_CREATE | IN_MOVED_TO)) != 0) {
        add_name(&listing->listing, event.name, strlen(event.name));
    } else if (event.len > 0 && (event.mask & (IN_DELETE | IN_MOVED_FROM)) != 0) {
        remove_name(&listing->listing, event.name);
    }
}

// Applies the reports that have come since the last call.
void read_reports() {
    if (watch_descriptor < 0) {
        return;
    }
    if (forked) {
        // A fork: the reports are its parent's to read. Its listings are
        // true while none has come; from the first one on it keeps its own.
        int pending = 0;
        if (ioctl(watch_descriptor, FIONREAD, &pending) != 0 || pending != 0) {
            close_watch();
        }
        return;
    }
    alignas(inotify_event) char buffer[report_buffer_bytes];
    for (;;) {
        const ssize_t got = read(watch_descriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 && errno != EAGAIN) {
            close_watch();  // no more reports to be had
        }
        if (got <= 0) {
            return;
        }
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            apply(*event);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

// A watch on the folder open as `directory`, or -1 where none can be had.
int start_watch(int directory) {
    struct statfs file_system;
    if (!watches_used || program_started || run_ended || fstatfs(directory, &file_system) != 0 ||
        std::find(std::begin(reported_file_systems), std::end(reported_file_systems),
                  file_system.f_type) == std::end(reported_file_systems)) {
        return -1;
    }
    if (watch_descriptor >= 0 && forked) {
        return -1;  // the parent's watch is not this process's to change
    }
    if (watch_descriptor < 0) {
        watch_descriptor = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (watch_descriptor < 0) {
            return -1;
        }
        static const bool fork_noted = pthread_atfork(nullptr, nullptr, note_fork) == 0;
        if (!fork_noted) {
            close_watch();  // a fork could not be told from its parent
            return -1;
        }
        forked = false;
    }
    // Through the descriptor, so that the watch is on the folder being read.
    const std::string path = "/proc/self/fd/" + std::to_string(directory);
    return inotify_add_watch(watch_descriptor, path.c_str(), watched_changes);
}

KeptListing* find_kept(dev_t device, ino_t inode) {
    for (KeptListing& listing : kept) {
        if (listing.device == device && listing.inode == inode) {
            return &listing;
        }
    }
    return nullptr;
}

// The folder read now, kept when a watch can be had on it.
const FolderListing* read_folder(const std::string& folder) {
    const int directory = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat status;
    if (directory < 0 || fstat(directory, &status) != 0) {
        const int error = errno;
        if (directory >= 0) {
            close(directory);
        }
        errno = error;
        return nullptr;
    }
    // Watched before it is read: a change made meanwhile is reported too.
    const int watch = start_watch(directory);
    if (!read_names(directory, &unkept)) {
        const int error = errno;
        if (watch >= 0) {
            inotify_rm_watch(watch_descriptor, watch);
        }
        errno = error;
        return nullptr;
    }
    if (watch < 0) {
        return &unkept;
    }
    kept.erase(std::remove_if(kept.begin(), kept.end(),
                              [watch](const KeptListing& k) { return k.watch == watch; }),
               kept.end());
    if (kept.size() == kept_most) {
        forget(std::min_element(
            kept.begin(), kept.end(),
            [](const KeptListing& a, const KeptListing& b) { return a.used < b.used; }));
    }
    kept.push_back({status.st_dev, status.st_ino, watch, ++uses, std::move(unkept)});
    unkept = FolderListing{};
    read_reports();  // the changes made while it was read
    if (KeptListing* listing = find_kept(status.st_dev, status.st_ino)) {
        return &listing->listing;
    }
    // Reports were lost meanwhile: read again, unkept.
    const int again = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return again >= 0 && read_names(again, &unkept) ? &unkept : nullptr;
}

void pad_into(const std::string& canonical, char* padded) {
    memset(padded, ' ', dos_padded_size);
    const size_t dot = canonical.find('.');
    memcpy(padded, canonical.data(), std::min(dot, canonical.size()));
    if (dot != std::string::npos) {
        memcpy(padded + dos_base_size, canonical.data() + dot + 1, canonical.size() - dot - 1);
    }
}

}  // namespace

const FolderListing* folder_listing(const std::string& folder) {
    read_reports();
    struct stat status;
    if (stat(folder.c_str(), &status) != 0) {
        return nullptr;
    }
    if (!S_ISDIR(status.st_mode)) {
        errno = ENOTDIR;
        return nullptr;
    }
    if (KeptListing* listing = find_kept(status.st_dev, status.st_ino)) {
        listing->used = ++uses;
        return &listing->listing;
    }
    return read_folder(folder);
}

bool folder_find_entry(const std::string& folder, const std::string& canonical,
                       std::string* host_name) {
    const FolderListing* listing = folder_listing(folder);
    return listing != nullptr && listing->dos_names.find(canonical, host_name);
}

std::vector<DosEntry> folder_matching_entries(const std::string& folder,
                                              const std::string& search_template) {
    std::vector<DosEntry> entries;
    const FolderListing* listing = folder_listing(folder);
    if (listing == nullptr) {
        return entries;
    }
    if (search_template.find('?') == std::string::npos) {
        // One name at most: looked up, not searched for.
        std::string name = search_template.substr(0, dos_base_size);
        name.erase(name.find_last_not_of(' ') + 1);
        std::string extension = search_template.substr(dos_base_size);
        extension.erase(extension.find_last_not_of(' ') + 1);
        if (!extension.empty()) {
            name += "." + extension;
        }
        std::string host_name;
        if (listing->dos_names.find(name, &host_name)) {
            entries.push_back({name, host_name});
        }
        return entries;
    }
    listing->dos_names.each([&](const std::string& name, const std::string& host_name) {
        char padded[dos_padded_size];
        pad_into(name, padded);
        if (dos_template_matches(search_template, std::string(padded, dos_padded_size))) {
            entries.push_back({name, host_name});
        }
    });
    // Of the host names that fold to one DOS name, the smallest stays.
    std::sort(entries.begin(), entries.end(), [](const DosEntry& a, const DosEntry& b) {
        return a.name != b.name ? a.name < b.name : a.host_name < b.host_name;
    });
    entries.erase(
        std::unique(entries.begin(), entries.end(),
                    [](const DosEntry& a, const DosEntry& b) { return a.name == b.name; }),
        entries.end());
    return entries;
}

int folder_view_descriptor() {
    return watch_descriptor;
}

void folder_view_use_watches(bool use) {
    watches_used = use;
    if (!use) {
        forget_all();
    }
}

void folder_view_end_run() {
    if (watch_descriptor >= 0 && !forked) {
        for (const KeptListing& listing : kept) {
            inotify_rm_watch(watch_descriptor, listing.watch);
        }
    }
    kept.clear();  // the descriptor stays open: closed now, it would wait for the removal
    run_ended = true;
}

void folder_view_new_run() {
    run_ended = false;
}

void folder_view_catch_up() {
    read_reports();
}

void folder_view_start_program() {
    if (watch_descriptor >= 0) {
        int pending = 0;
        if (ioctl(watch_descriptor, FIONREAD, &pending) != 0 || pending != 0) {
            kept.clear();
        }
        close(watch_descriptor);
        watch_descriptor = -1;
    }
    program_started = true;
}
