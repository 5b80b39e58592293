// The DOS view of host folders, shared by the host DOS and the stand-in
// interpreter (dos_names.cpp): which host names are DOS names, their 8.3
// forms, and DOS paths resolved one component at a time without regard to
// case.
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

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

constexpr size_t dos_base_size = 8;
constexpr size_t dos_extension_size = 3;
constexpr size_t dos_padded_size = dos_base_size + dos_extension_size;
constexpr uint8_t dos_drive_c = 2;   // 0 = A
constexpr uint8_t dos_drive_z = 25;  // the platform's own programs

// Letters to upper case, as DOS folds names.
inline char dos_fold(char character) {
    return character >= 'a' && character <= 'z' ? static_cast<char>(character - 'a' + 'A')
                                                : character;
}
bool dos_name_character(char character);
bool dos_is_separator(char character);

// The canonical DOS form (upper case, "NAME" or "NAME.EXT") of `name`, or
// false when it is no valid 8.3 name. `allow_trailing_dot` accepts "NAME."
// as DOS callers may write it; host names must not end in a dot.
bool dos_canonical_name(const std::string& name, bool allow_trailing_dot, std::string* canonical);
// The same for the `length` bytes at `name`, into `canonical`
// (dos_canonical_bytes); its length, or 0 when it is no valid 8.3 name.
constexpr size_t dos_canonical_bytes = 12;
size_t dos_canonical_form(const char* name, size_t length, bool allow_trailing_dot,
                          char* canonical);

// The blank-padded 8 + 3 form in which DOS matches names; "." and ".."
// keep their dots in the name field.
std::string dos_padded_name(const std::string& canonical);

// The 11-character search template of a pattern's last component, as DOS
// builds it ("*" fills the rest of its field with "?"). False for a
// component that can match nothing.
bool dos_search_template(const std::string& component, std::string* search_template);

// DOS matching: each template position is "?" or equal to the name's.
bool dos_template_matches(const std::string& search_template, const std::string& padded);

std::string host_join(const std::string& folder, const std::string& name);
std::string host_parent(const std::string& folder);

// One DOS name of a host folder and the host name behind it.
struct DosEntry {
    std::string name;  // canonical DOS form
    std::string host_name;
};

// The host name that DOS name `canonical` denotes in `folder`, from the
// folder's kept listing (folder_view.h).
bool folder_find_entry(const std::string& folder, const std::string& canonical,
                       std::string* host_name);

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

// How a DOS name is looked up in a host folder: folder_find_entry, or a
// lookup that gives the same answers.
using DosEntryLookup = bool (*)(const std::string& folder, const std::string& canonical,
                                std::string* host_name);

// Resolves every component but the last, each folder's entries looked up
// with `lookup`. Returns 0, or DOS's error code: 15 for a drive that is not
// there, 3 for a folder that is not there.
uint16_t dos_locate(const char* path, const DosDrives& drives, DosLocation* location,
                    DosEntryLookup lookup = folder_find_entry);
