// The DOS view of host folders: which host names are DOS names, their 8.3
// forms, and DOS paths resolved one component at a time without regard to
// case. Header-only so that the stand-in interpreter follows the same rules
// as the platform's services.
//
// Rules:
// - A host name is shown to DOS only when it is a valid 8.3 name: 1 to 8
//   name characters, optionally a dot and 1 to 3 extension characters, all
//   printable ASCII other than the characters DOS reserves (space " * + , .
//   / : ; < = > ? [ \ ] |). Letters fold to upper case. Names beginning with
//   a dot, long names and names with other bytes stay invisible; there is
//   no hidden or system attribute.
// - When several host names fold to one DOS name, the byte-wise smallest
//   host name is the one that DOS sees, in searches and lookups alike.
// - A DOS path component must be a valid 8.3 name (a trailing dot with no
//   extension is allowed, as DOS drops it). Longer names are refused, not
//   cut as DOS would cut them: a cut name could name another file.
#pragma once

#include <dirent.h>
#include <stdint.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/dos_errors.h"

constexpr size_t dos_base_size = 8;
constexpr size_t dos_extension_size = 3;
constexpr size_t dos_padded_size = dos_base_size + dos_extension_size;
constexpr uint8_t dos_drive_c = 2;   // 0 = A
constexpr uint8_t dos_drive_z = 25;  // the platform's own programs

inline char dos_fold(char character) {
    return character >= 'a' && character <= 'z' ? static_cast<char>(character - 'a' + 'A')
                                                : character;
}

inline bool dos_name_character(char character) {
    const unsigned char code = static_cast<unsigned char>(character);
    return code > 0x20 && code < 0x7F && strchr("\"*+,./:;<=>?[\\]|", character) == nullptr;
}

inline bool dos_is_separator(char character) {
    return character == '\\' || character == '/';
}

// The canonical DOS form (upper case, "NAME" or "NAME.EXT") of `name`, or
// false when it is no valid 8.3 name. `allow_trailing_dot` accepts "NAME."
// as DOS callers may write it; host names must not end in a dot.
inline bool dos_canonical_name(const std::string& name, bool allow_trailing_dot,
                               std::string* canonical) {
    const size_t dot = name.find('.');
    const std::string base = name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
    if (base.empty() || base.size() > dos_base_size || extension.size() > dos_extension_size) {
        return false;
    }
    if (dot != std::string::npos && extension.empty() && !allow_trailing_dot) {
        return false;
    }
    std::string result;
    for (char character : base) {
        if (!dos_name_character(character)) {
            return false;
        }
        result += dos_fold(character);
    }
    if (!extension.empty()) {
        result += '.';
        for (char character : extension) {
            if (!dos_name_character(character)) {
                return false;
            }
            result += dos_fold(character);
        }
    }
    *canonical = result;
    return true;
}

// The blank-padded 8 + 3 form in which DOS matches names; "." and ".."
// keep their dots in the name field.
inline std::string dos_padded_name(const std::string& canonical) {
    std::string padded(dos_padded_size, ' ');
    if (canonical == "." || canonical == "..") {
        padded.replace(0, canonical.size(), canonical);
        return padded;
    }
    const size_t dot = canonical.find('.');
    padded.replace(0, std::min(dot, canonical.size()), canonical.substr(0, dot));
    if (dot != std::string::npos) {
        const std::string extension = canonical.substr(dot + 1);
        padded.replace(dos_base_size, extension.size(), extension);
    }
    return padded;
}

namespace dos_names_detail {

// Fills `size` template positions from `part`: "*" turns the rest of the
// field into "?" (DOS ignores what follows it in the field).
inline bool fill_template_field(const std::string& part, char* field, size_t size) {
    size_t position = 0;
    for (char character : part) {
        if (character == '*') {
            for (; position < size; ++position) {
                field[position] = '?';
            }
            return true;
        }
        if (position == size || (character != '?' && !dos_name_character(character))) {
            return false;
        }
        field[position++] = dos_fold(character);
    }
    return true;
}

}  // namespace dos_names_detail

// The 11-character search template of a pattern's last component, as DOS
// builds it. False for a component that can match nothing.
inline bool dos_search_template(const std::string& component, std::string* search_template) {
    if (component == "." || component == "..") {
        *search_template = dos_padded_name(component);
        return true;
    }
    const size_t dot = component.find('.');
    const std::string base = component.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : component.substr(dot + 1);
    if (base.empty() || extension.find('.') != std::string::npos) {
        return false;
    }
    std::string result(dos_padded_size, ' ');
    if (!dos_names_detail::fill_template_field(base, &result[0], dos_base_size) ||
        !dos_names_detail::fill_template_field(extension, &result[dos_base_size],
                                               dos_extension_size)) {
        return false;
    }
    *search_template = result;
    return true;
}

// DOS matching: each template position is "?" or equal to the name's.
inline bool dos_template_matches(const std::string& search_template, const std::string& padded) {
    for (size_t i = 0; i < dos_padded_size; ++i) {
        if (search_template[i] != '?' && search_template[i] != padded[i]) {
            return false;
        }
    }
    return true;
}

inline std::string host_join(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

inline std::string host_parent(const std::string& folder) {
    const size_t slash = folder.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : folder.substr(0, slash);
}

// One DOS name of a host folder and the host name behind it.
struct DosEntry {
    std::string name;  // canonical DOS form
    std::string host_name;
};

// The folder's DOS names, sorted, one entry per DOS name ("." and ".." are
// not listed). Empty when the folder cannot be read.
inline std::vector<DosEntry> dos_list_folder(const std::string& folder) {
    std::vector<DosEntry> entries;
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr) {
        return entries;
    }
    while (const dirent* item = readdir(directory)) {
        std::string canonical;
        if (dos_canonical_name(item->d_name, false, &canonical)) {
            entries.push_back({canonical, item->d_name});
        }
    }
    closedir(directory);
    std::sort(entries.begin(), entries.end(), [](const DosEntry& a, const DosEntry& b) {
        return a.name != b.name ? a.name < b.name : a.host_name < b.host_name;
    });
    // Of the host names that fold to one DOS name, the smallest comes first.
    entries.erase(
        std::unique(entries.begin(), entries.end(),
                    [](const DosEntry& a, const DosEntry& b) { return a.name == b.name; }),
        entries.end());
    return entries;
}

// The host name that DOS name `canonical` denotes in `folder`.
inline bool dos_find_entry(const std::string& folder, const std::string& canonical,
                           std::string* host_name) {
    bool found = false;
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr) {
        return false;
    }
    while (const dirent* item = readdir(directory)) {
        std::string name;
        if (dos_canonical_name(item->d_name, false, &name) && name == canonical &&
            (!found || strcmp(item->d_name, host_name->c_str()) < 0)) {
            *host_name = item->d_name;
            found = true;
        }
    }
    closedir(directory);
    return found;
}

// The drives a DOS path may name, as host folders.
struct DosDrives {
    std::string c_current;  // C:'s current directory (the host's); C:\ is "/"
    std::string z_root;     // empty: there is no drive Z
    uint8_t current_drive;  // 0 = A
};

// Where a DOS path leads: the host folder of its last component.
struct DosLocation {
    uint8_t drive;       // 0 = A
    std::string folder;  // host folder that holds the last component
    bool folder_is_root;
    std::string last;  // the last component as written; empty after "\"
};

// Resolves every component but the last. Returns 0, or DOS's error code:
// 15 for a drive that is not there, 3 for a folder that is not there.
inline uint16_t dos_locate(const char* path, const DosDrives& drives, DosLocation* location) {
    uint8_t drive = drives.current_drive;
    if (path[0] != 0 && path[1] == ':') {
        const char letter = dos_fold(path[0]);
        if (letter < 'A' || letter > 'Z') {
            return host_error::invalid_drive;
        }
        drive = static_cast<uint8_t>(letter - 'A');
        path += 2;
    }
    std::string root;
    if (drive == dos_drive_c) {
        root = "/";
    } else if (drive == dos_drive_z && !drives.z_root.empty()) {
        root = drives.z_root;
    } else {
        return host_error::invalid_drive;
    }
    std::string folder = root;
    if (dos_is_separator(*path)) {
        ++path;
    } else if (drive == dos_drive_c) {
        folder = drives.c_current;
        if (folder.empty()) {
            return host_error::path_not_found;
        }
    }
    std::vector<std::string> components(1);
    for (; *path != 0; ++path) {
        if (dos_is_separator(*path)) {
            components.emplace_back();
        } else {
            components.back() += *path;
        }
    }
    for (size_t i = 0; i + 1 < components.size(); ++i) {
        const std::string& component = components[i];
        if (component == ".") {
            continue;
        }
        if (component == "..") {
            if (folder == root) {
                return host_error::path_not_found;
            }
            folder = host_parent(folder);
            continue;
        }
        std::string canonical, host_name;
        struct stat status;
        if (!dos_canonical_name(component, true, &canonical) ||
            !dos_find_entry(folder, canonical, &host_name) ||
            stat(host_join(folder, host_name).c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
            return host_error::path_not_found;
        }
        folder = host_join(folder, host_name);
    }
    location->drive = drive;
    location->folder = folder;
    location->folder_is_root = folder == root;
    location->last = components.back();
    return 0;
}
