// search_services of src/dos/dos.h: the transfer address (1Ah / 2Fh) and
// find first / find next (4Eh / 4Fh) over host folders. Find first takes a
// snapshot of the matching DOS names of the folder; the record's 21 reserved
// bytes carry the number of that snapshot and the position in it, so that
// several records can search at once and a copy of a record goes on where
// the original stood. Hidden and system marks are kept on a host file as an
// extended attribute (host_mark_hidden_system).
#include <string.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <deque>

#include "dos/dos.h"
#include "host/dos/controls.h"
#include "host/dos/dos_paths.h"
#include "host/dos/drive_services.h"
#include "host/dos/faults.h"
#include "host/dos/held_creates.h"
#include "host/dos/reset_parts.h"
#include "host/dos/stamp_packing.h"
#include "host/dos_names/dos_names.h"
#include "host/dos_names/folder_view.h"

namespace {

// Layout of the reserved bytes: the drive (1 = A), the template and the
// mask as DOS keeps them, then the position and the snapshot's number.
constexpr size_t reserved_drive = 0;
constexpr size_t reserved_template = 1;
constexpr size_t reserved_mask = 12;
constexpr size_t reserved_position = 13;  // 16 bits
constexpr size_t reserved_search = 15;    // 32 bits
constexpr size_t reserved_marker = 19;
constexpr uint8_t marker[2] = {'H', 'S'};

// Searches are never closed under DOS: the oldest snapshots are forgotten
// once this many are kept, and their records then find no more files.
constexpr size_t kept_searches = 64;
constexpr uint32_t largest_size = 0xFFFFFFFF;

struct HostSearch {
    uint32_t number;
    std::string folder;
    std::vector<DosEntry> entries;  // in the order find next returns them
};

std::deque<HostSearch> searches;
uint32_t last_search_number = 0;
FindRecord default_record;
FindRecord* transfer_address = &default_record;

void put_word(uint8_t* bytes, uint32_t value, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

uint32_t get_word(const uint8_t* bytes, size_t count) {
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i) {
        value |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    }
    return value;
}

constexpr char marks_name[] = "user.dos.hidden_system";
constexpr uint8_t hidden_system = attribute_hidden | attribute_system;

uint8_t hidden_system_marks(const std::string& path) {
    uint8_t marks = 0;
    return getxattr(path.c_str(), marks_name, &marks, 1) == 1 ? marks & hidden_system : 0;
}

// As DOS matches: a directory, a hidden file or a system file only when the
// mask has each of its bits.
bool shown(const std::string& path, const struct stat& status, uint16_t attributes) {
    if (S_ISDIR(status.st_mode)) {
        return (attributes & attribute_directory) != 0;
    }
    return S_ISREG(status.st_mode) && (hidden_system_marks(path) & ~attributes) == 0;
}

// Fills the record with the first entry from `position` on that still
// exists; false when none is left.
bool return_entry(FindRecord* record, const HostSearch& search, uint32_t position) {
    for (; position < search.entries.size(); ++position) {
        const DosEntry& entry = search.entries[position];
        const std::string path = host_join(search.folder, entry.host_name);
        struct stat status;
        if (!host_entry_status(path, &status)) {
            continue;
        }
        const bool directory = S_ISDIR(status.st_mode);
        record->attribute =
            static_cast<uint8_t>((directory ? attribute_directory : hidden_system_marks(path)) |
                                 ((status.st_mode & S_IWUSR) == 0 ? attribute_read_only : 0));
        const FileStamp stamp = host_pack_stamp(status.st_mtime);
        record->time = stamp.time;
        record->date = stamp.date;
        record->size = directory || status.st_size < 0 ? 0
                       : static_cast<uint64_t>(status.st_size) > largest_size
                           ? largest_size
                           : static_cast<uint32_t>(status.st_size);
        memset(record->name, 0, sizeof record->name);
        memcpy(record->name, entry.name.data(), entry.name.size());
        put_word(record->reserved + reserved_position, position + 1, 2);
        return true;
    }
    return false;
}

}  // namespace

bool host_mark_hidden_system(const std::string& host_path, uint8_t attributes) {
    const uint8_t marks = attributes & hidden_system;
    return setxattr(host_path.c_str(), marks_name, &marks, 1, 0) == 0;
}

void host_reset_searches() {
    searches.clear();
    transfer_address = &default_record;
}

void dos_set_transfer_address(FindRecord* record) {
    transfer_address = record;
}

FindRecord* dos_get_transfer_address() {
    return transfer_address;
}

DosResult dos_find_first(const char* pattern, uint16_t attributes) {
    if (const auto failure = host_planned_failure(HostCall::FindFirst)) {
        return *failure;
    }
    host_settle_empty_creates();
    DosLocation location;
    if (const uint16_t error = dos_locate(pattern, host_drives(), &location)) {
        return {true, error};
    }
    std::string search_template;
    // No match at all is "no more files" at once, as DOSBox answers it.
    if (!dos_search_template(location.last, &search_template)) {
        return {true, dos_error::no_more_files};
    }
    HostSearch search{++last_search_number, location.folder, {}};
    std::vector<DosEntry> candidates;
    if ((attributes & attribute_directory) != 0 && !location.folder_is_root) {
        candidates.push_back({".", "."});
        candidates.push_back({"..", ".."});
    }
    for (DosEntry& entry : candidates) {
        if (dos_template_matches(search_template, dos_padded_name(entry.name))) {
            search.entries.push_back(std::move(entry));
        }
    }
    for (DosEntry& entry : folder_matching_entries(location.folder, search_template)) {
        search.entries.push_back(std::move(entry));
    }
    const auto hidden = [&](const DosEntry& entry) {
        struct stat status;
        const std::string path = host_join(location.folder, entry.host_name);
        return !host_entry_status(path, &status) || !shown(path, status, attributes);
    };
    search.entries.erase(std::remove_if(search.entries.begin(), search.entries.end(), hidden),
                         search.entries.end());
    FindRecord* record = transfer_address;
    memset(record->reserved, 0, sizeof record->reserved);
    record->reserved[reserved_drive] = static_cast<uint8_t>(location.drive + 1);
    memcpy(record->reserved + reserved_template, search_template.data(), dos_padded_size);
    record->reserved[reserved_mask] = static_cast<uint8_t>(attributes);
    put_word(record->reserved + reserved_search, search.number, 4);
    memcpy(record->reserved + reserved_marker, marker, sizeof marker);
    if (!return_entry(record, search, 0)) {
        return {true, dos_error::no_more_files};
    }
    searches.push_back(std::move(search));
    if (searches.size() > kept_searches) {
        searches.pop_front();
    }
    return {false, 0};
}

DosResult dos_find_next() {
    if (const auto failure = host_planned_failure(HostCall::FindNext)) {
        return *failure;
    }
    host_settle_empty_creates();
    FindRecord* record = transfer_address;
    if (memcmp(record->reserved + reserved_marker, marker, sizeof marker) != 0) {
        return {true, dos_error::no_more_files};
    }
    const uint32_t number = get_word(record->reserved + reserved_search, 4);
    for (const HostSearch& search : searches) {
        if (search.number == number) {
            const uint32_t position = get_word(record->reserved + reserved_position, 2);
            if (return_entry(record, search, position)) {
                return {false, 0};
            }
            break;
        }
    }
    return {true, dos_error::no_more_files};
}
