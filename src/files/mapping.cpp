// A destination pattern applied to a found source path, in a static buffer.
#include "files/mapping.h"

#include "common/path_text.h"
#include "common/text.h"
#include "dos/dos.h"

namespace {

// First the private find record of the directory probe, then the pattern
// widened to the directory's files.
union ProbeArea {
    FindRecord record;
    char pattern[probe_area_size];
};
ProbeArea probe_area;

char mapped_name[mapped_name_size];

// The length of the mapped name written so far; a write that would leave no
// room for the final NUL marks it as overflowed instead.
size_t mapped_length;
bool overflowed;

void put(char character) {
    if (mapped_length + 1 >= mapped_name_size) {
        overflowed = true;
        return;
    }
    mapped_name[mapped_length++] = character;
}

// The pattern itself, or in the probe area the pattern + "\*.*" when it names
// a directory; nullptr when that would not fit the probe area.
const char* probe_directory(const char* pattern) {
    if (text_length(pattern) + sizeof(directory_suffix) > probe_area_size) {
        return nullptr;
    }
    FindRecord* const noted = dos_get_transfer_address();
    dos_set_transfer_address(&probe_area.record);
    const bool directory = !dos_find_first(pattern, attribute_directory).failed &&
                           (probe_area.record.attribute & attribute_directory) != 0;
    dos_set_transfer_address(noted);
    if (!directory) {
        return pattern;
    }
    text_copy(pattern, probe_area.pattern);
    text_append(directory_suffix, probe_area.pattern);
    return probe_area.pattern;
}

}  // namespace

const char* map_destination_name(const char* pattern, const char* source) {
    if (!has_wildcard(pattern)) {
        pattern = probe_directory(pattern);
        if (pattern == nullptr) {
            return nullptr;
        }
    }

    const char* const source_name = name_part(source);
    const char* cursor = source_name;
    mapped_length = 0;
    overflowed = false;

    // Name phase: up to the pattern's dot (or the dot after a "*").
    bool in_extension = false;
    char character;
    while (!in_extension && (character = *pattern++) != character_nul) {
        switch (character) {
            case ':':
            case '\\':
                put(character);
                cursor = source_name;
                break;
            case '?':
                if (*cursor == character_nul || *cursor == '.') {
                    put(' ');
                } else {
                    put(*cursor++);
                }
                break;
            case '*':
                while (*cursor != character_nul && *cursor != '.') {
                    put(*cursor++);
                }
                [[fallthrough]];
            case '.':
                put('.');
                while (*cursor != character_nul && *cursor++ != '.') {
                }
                in_extension = true;
                break;
            default:
                put(character);
                if (*cursor != character_nul && *cursor != '.') {
                    ++cursor;
                }
                break;
        }
    }

    // Extension phase: the pattern's remaining characters.
    while (in_extension && (character = *pattern++) != character_nul) {
        if (character == '.') {
            continue;
        }
        if (character == '*') {
            while (*cursor != character_nul) {
                put(*cursor++);
            }
            break;
        }
        if (character == '?' && *cursor == character_nul) {
            put(' ');
            continue;
        }
        put(character == '?' ? *cursor : character);
        if (*cursor != character_nul) {
            ++cursor;
        }
    }

    // A pattern that took nothing from the source name gets all of it.
    if (cursor == source_name) {
        for (const char* position = source_name; *position != character_nul; ++position) {
            put(*position);
        }
    }
    if (overflowed) {
        return nullptr;
    }
    mapped_name[mapped_length] = character_nul;
    return mapped_name;
}
