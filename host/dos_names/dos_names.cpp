// The DOS view of host folders (dos_names.h): 8.3 names, DOS's search
// templates and matching, and DOS paths resolved component by component.
#include "host/dos_names/dos_names.h"

#include <string.h>
#include <sys/stat.h>

#include <algorithm>

#include "dos/layouts.h"

namespace {

// The dot is in this set, so a name has to be split at its dot before its characters are tested
// one by one.
constexpr char reserved_characters[] = "\"*+,./:;<=>?[\\]|";

// Printable ASCII but for space and the reserved characters, by code.
struct NameCharacters {
    bool allowed[128] = {};
    // Codes below 0x21 and 0x7F itself are never set, so control characters, the space and DEL
    // stay refused.
    constexpr NameCharacters() {
        for (int code = 0x21; code < 0x7F; ++code) {
            allowed[code] = true;
        }
        for (const char* reserved = reserved_characters; *reserved != 0; ++reserved) {
            allowed[static_cast<unsigned char>(*reserved)] = false;
        }
    }
};
constexpr NameCharacters name_characters;

}  // namespace

bool dos_name_character(char character) {
    const unsigned char code = static_cast<unsigned char>(character);
    // The range test comes first because the table has 128 entries: a byte such as 0xE9 would
    // index past its end.
    return code < 0x80 && name_characters.allowed[code];
}

bool dos_is_separator(char character) {
    return character == '\\' || character == '/';
}

// Splits at the first dot and checks the lengths before it writes, so at most 8 + 1 + 3 bytes
// reach `canonical`. A second dot counts as part of the extension and is refused there as a
// character: "A.B.C" passes the length checks, then fails at its second dot. After a result of 0
// the buffer may hold the start of a name.
size_t dos_canonical_form(const char* name, size_t length, bool allow_trailing_dot,
                          char* canonical) {
    size_t base = 0;
    while (base < length && name[base] != '.') {
        ++base;
    }
    const bool dotted = base < length;
    const size_t extension = dotted ? length - base - 1 : 0;
    if (base == 0 || base > dos_base_size || extension > dos_extension_size ||
        (dotted && extension == 0 && !allow_trailing_dot)) {
        return 0;
    }
    size_t size = 0;
    for (size_t i = 0; i < length; ++i) {
        if (i == base) {
            // A trailing dot is dropped, so "NAME." gives "NAME" and a result one less than
            // `length`.
            if (extension > 0) {
                canonical[size++] = '.';
            }
            continue;
        }
        if (!dos_name_character(name[i])) {
            return 0;
        }
        canonical[size++] = dos_fold(name[i]);
    }
    return size;
}

bool dos_canonical_name(const std::string& name, bool allow_trailing_dot, std::string* canonical) {
    char form[dos_canonical_bytes];
    const size_t size = dos_canonical_form(name.data(), name.size(), allow_trailing_dot, form);
    if (size == 0) {
        return false;
    }
    canonical->assign(form, size);
    return true;
}

std::string dos_padded_name(const std::string& canonical) {
    std::string padded(dos_padded_size, ' ');
    if (canonical == "." || canonical == "..") {
        padded.replace(0, canonical.size(), canonical);
        return padded;
    }
    const size_t dot = canonical.find('.');
    // Without a dot, `dot` is npos and the whole name goes into the base field. "READ.ME" becomes
    // "READ", four blanks, "ME" and one blank. The parts must fit their fields, or the replacement
    // would lengthen the string.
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
        // A part longer than its field is refused, not cut. Positions that a short part leaves
        // unwritten keep the caller's blanks.
        if (position == size || (character != '?' && !dos_name_character(character))) {
            return false;
        }
        field[position++] = dos_fold(character);
    }
    return true;
}

}  // namespace

bool dos_search_template(const std::string& component, std::string* search_template) {
    // Taken before the split at the dot, which would leave both with an empty base and refuse
    // them.
    if (component == "." || component == "..") {
        *search_template = dos_padded_name(component);
        return true;
    }
    const size_t dot = component.find('.');
    const std::string base = component.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : component.substr(dot + 1);
    // A second dot is looked for here because the field filler stops at "*": the ".B" of "A.*.B"
    // would otherwise pass unseen.
    if (base.empty() || extension.find('.') != std::string::npos) {
        return false;
    }
    // Blanks in an unfilled extension match only blanks, so "*" finds just the names without an
    // extension, while "*.*" finds those with one too.
    std::string result(dos_padded_size, ' ');
    if (!fill_template_field(base, &result[0], dos_base_size) ||
        !fill_template_field(extension, &result[dos_base_size], dos_extension_size)) {
        return false;
    }
    *search_template = result;
    return true;
}

// "?" also matches a blank, so the template of "A*" matches the padded name "A". Both strings must
// hold at least 11 characters.
bool dos_template_matches(const std::string& search_template, const std::string& padded) {
    for (size_t i = 0; i < dos_padded_size; ++i) {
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
    // The parent of "/GAMES" is "/", not the empty string that cutting at slash 0 would give.
    return slash == 0 || slash == std::string::npos ? "/" : folder.substr(0, slash);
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
    // A leading separator is skipped so that it makes no empty first component. Without one, drive
    // C starts from its current folder, while drive Z, which has none, starts from its root.
    if (dos_is_separator(*path)) {
        ++path;
    } else if (drive == dos_drive_c) {
        folder = drives.c_current;
        if (folder.empty()) {
            return dos_error::path_not_found;
        }
    }
    // One empty component is there from the start, so back() is valid even for an empty path.
    // "A\B\" gives "A", "B" and "", which leaves the last component empty.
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
            // Stops ".." at the drive's root: on drive Z it would otherwise climb into the host
            // folders above `z_root`.
            if (folder == root) {
                return dos_error::path_not_found;
            }
            folder = host_parent(folder);
            continue;
        }
        std::string canonical, host_name;
        struct stat status;
        // The order matters, as each test uses what the one before it filled in. An empty
        // component, as in "A\\B", fails the first. stat follows symbolic links, so a link to a
        // folder serves as a folder.
        if (!dos_canonical_name(component, true, &canonical) ||
            !lookup(folder, canonical, &host_name) ||
            stat(host_join(folder, host_name).c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
            return dos_error::path_not_found;
        }
        folder = host_join(folder, host_name);
    }
    // `location` is written only on success. The last component is passed on unchecked: it may be
    // a search pattern, "..", or a name that does not exist.
    location->drive = drive;
    location->folder = folder;
    location->folder_is_root = folder == root;
    location->last = components.back();
    return 0;
}
