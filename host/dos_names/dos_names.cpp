// The DOS view of host folders (dos_names.h): 8.3 names, DOS's search
// templates and matching, and DOS paths resolved component by component.
#include "host/dos_names/dos_names.h"

#include <dirent.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>

#include "dos/layouts.h"

// Reduces host file names and DOS path text to one upper-case 8.3 form, so that plain string
// comparison decides whether they name the same thing. dos_locate walks a path folder by folder,
// using its lookup to get the host's own spelling of each, and hands back the last component
// unresolved. A search turns that component into a template and tests it against the padded form
// of each name from dos_list_folder. Nothing is kept between calls.
char dos_fold(char character) {
    return character >= 'a' && character <= 'z' ? static_cast<char>(character - 'a' + 'A')
                                                : character;
}

bool dos_name_character(char character) {
    const unsigned char code = static_cast<unsigned char>(character);
    // The range test must come first: strchr would also find the terminating zero. The dot is in
    // the list, so a second dot in a name is refused here.
    return code > 0x20 && code < 0x7F && strchr("\"*+,./:;<=>?[\\]|", character) == nullptr;
}

bool dos_is_separator(char character) {
    return character == '\\' || character == '/';
}

// Writes the result only on success.
bool dos_canonical_name(const std::string& name, bool allow_trailing_dot, std::string* canonical) {
    // The split is at the first dot: "A.B.C" gives the extension "B.C", which passes the length
    // test but fails on its dot. "." and ".." have an empty base and are refused.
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

// "READ.ME" becomes "READ    ME ". Lengths are not checked, so the name must already be canonical.
std::string dos_padded_name(const std::string& canonical) {
    std::string padded(dos_padded_size, ' ');
    // Splitting these at their first dot would leave the name field blank.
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

namespace {

// Fills `size` template positions from `part`: "*" turns the rest of the
// field into "?" (DOS ignores what follows it in the field).
bool fill_template_field(const std::string& part, char* field, size_t size) {
    size_t position = 0;
    for (char character : part) {
        if (character == '*') {
            for (; position < size; ++position) {
                field[position] = '?';
            }
            return true;
        }
        // A character beyond the field refuses the whole component instead of being cut. The size
        // test also guards the write below.
        if (position == size || (character != '?' && !dos_name_character(character))) {
            return false;
        }
        field[position++] = dos_fold(character);
    }
    return true;
}

}  // namespace

bool dos_search_template(const std::string& component, std::string* search_template) {
    if (component == "." || component == "..") {
        *search_template = dos_padded_name(component);
        return true;
    }
    const size_t dot = component.find('.');
    const std::string base = component.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : component.substr(dot + 1);
    // The second dot must be caught here, since in "*.*.X" the field filler would stop at the star
    // and accept it. An empty component, as after a final separator, fails too.
    if (base.empty() || extension.find('.') != std::string::npos) {
        return false;
    }
    // Unfilled positions stay blank: "*" gives eight "?" and three blanks, so it matches only
    // names without an extension, while "*.*" matches every name.
    std::string result(dos_padded_size, ' ');
    if (!fill_template_field(base, &result[0], dos_base_size) ||
        !fill_template_field(extension, &result[dos_base_size], dos_extension_size)) {
        return false;
    }
    *search_template = result;
    return true;
}

bool dos_template_matches(const std::string& search_template, const std::string& padded) {
    for (size_t i = 0; i < dos_padded_size; ++i) {
        // "?" also matches padding, so "A?.TXT" finds "A.TXT". Both strings must hold all 11
        // characters.
        if (search_template[i] != '?' && search_template[i] != padded[i]) {
            return false;
        }
    }
    return true;
}

std::string host_join(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string host_parent(const std::string& folder) {
    const size_t slash = folder.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : folder.substr(0, slash);
}

std::vector<DosEntry> dos_list_folder(const std::string& folder) {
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
    // Equal DOS names must be neighbours for std::unique, which keeps the first of each run: of
    // "Readme" and "README", the latter stays.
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

bool dos_find_entry(const std::string& folder, const std::string& canonical,
                    std::string* host_name) {
    // Until a match is found, host_name holds whatever the caller left there and must not be
    // compared. Keeping the smallest match gives the same choice as dos_list_folder.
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

uint16_t dos_locate(const char* path, const DosDrives& drives, DosLocation* location,
                    DosEntryLookup lookup) {
    uint8_t drive = drives.current_drive;
    if (path[0] != 0 && path[1] == ':') {
        const char letter = dos_fold(path[0]);
        if (letter < 'A' || letter > 'Z') {
            return dos_error::invalid_drive;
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
        return dos_error::invalid_drive;
    }
    std::string folder = root;
    // Without a leading separator, drive C starts at its current directory but drive Z at its
    // root.
    if (dos_is_separator(*path)) {
        ++path;
    } else if (drive == dos_drive_c) {
        folder = drives.c_current;
        if (folder.empty()) {
            return dos_error::path_not_found;
        }
    }
    // One empty component to begin with means there is always a last one, even for "C:\". A
    // doubled separator leaves an empty component in the middle, which is refused below as path
    // not found.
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
            // Stops ".." from climbing above the drive's root, which for Z is a folder inside the
            // host's tree.
            if (folder == root) {
                return dos_error::path_not_found;
            }
            folder = host_parent(folder);
            continue;
        }
        std::string canonical, host_name;
        struct stat status;
        // The order matters: each test fills what the next one uses. Wildcards fail the first, so
        // they can stand only in the last component.
        if (!dos_canonical_name(component, true, &canonical) ||
            !lookup(folder, canonical, &host_name) ||
            stat(host_join(folder, host_name).c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
            return dos_error::path_not_found;
        }
        folder = host_join(folder, host_name);
    }
    // Reached only when every folder resolved, so a failure leaves location untouched. The last
    // component is not checked: it may be empty, hold wildcards or name nothing that exists.
    location->drive = drive;
    location->folder = folder;
    location->folder_is_root = folder == root;
    location->last = components.back();
    return 0;
}
