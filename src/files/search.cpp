// Find first / find next by pattern, each match kept as a complete path.
#include "files/search.h"

#include "common/path_text.h"
#include "common/text.h"
#include "dos/dos.h"

SearchState search_state;

namespace {

constexpr size_t directory_suffix_length = sizeof(directory_suffix) - 1;
// "*.*", every file of a directory: the suffix after its backslash.
const char* const every_file = directory_suffix + 1;

// Writes the found name at the name position. DOS ends it with a NUL within
// its 13 bytes; a record that does not is taken as no match.
bool take_found_name() {
    char* target = search_state.result_path + search_state.name_position;
    for (size_t index = 0; index <= found_name_length; ++index) {
        target[index] = search_state.find_record.name[index];
        if (target[index] == character_nul) {
            return true;
        }
    }
    target[0] = character_nul;
    return false;
}

}  // namespace

bool find_first_file(const char* pattern) {
    dos_set_transfer_address(&search_state.find_record);
    search_state.from_directory_retry = false;
    if (pattern[0] == character_nul || (pattern[0] == ' ' && pattern[1] == character_nul)) {
        return false;
    }

    const size_t length = text_length(pattern);
    const size_t name_position = static_cast<size_t>(name_part(pattern) - pattern);
    const bool lists_directory = pattern[length - 1] == '\\';
    const bool may_retry = !lists_directory && !has_wildcard(pattern + name_position);

    // Refuse, before any DOS call, a pattern whose longest search path or
    // longest result would not fit: the directory retry (pattern + "\*.*",
    // names after its backslash) when it can happen, else the search itself.
    size_t search_length = length;
    size_t result_start = name_position;
    if (lists_directory) {
        search_length += directory_suffix_length - 1;
    } else if (may_retry) {
        search_length += directory_suffix_length;
        result_start = length + 1;
    }
    if (search_length >= result_path_size || result_start + found_name_length >= result_path_size) {
        return false;
    }

    char* const path = search_state.result_path;
    text_copy(pattern, path);
    search_state.name_position = static_cast<uint8_t>(name_position);
    if (lists_directory) {
        text_copy(every_file, path + length);
    }
    if (!dos_find_first(path, attribute_normal).failed) {
        return take_found_name();
    }
    if (!may_retry) {
        return false;
    }
    // The retry takes the pattern as a directory and lists its files.
    text_copy(directory_suffix, path + length);
    search_state.name_position = static_cast<uint8_t>(length + 1);
    search_state.from_directory_retry = true;
    return !dos_find_first(path, attribute_normal).failed && take_found_name();
}

bool find_next_file() {
    dos_set_transfer_address(&search_state.find_record);
    if (dos_find_next().failed) {
        return false;
    }
    return take_found_name();
}
