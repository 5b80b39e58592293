// Reading a DOS path: the start of its last component, and wildcards.
#include "common/path_text.h"

#include "common/text.h"

const char* name_part(const char* path) {
    const char* name = path;
    for (; *path != character_nul; ++path) {
        if (*path == ':' || *path == '\\') {
            name = path + 1;
        }
    }
    return name;
}

bool has_wildcard(const char* text) {
    for (; *text != character_nul; ++text) {
        if (*text == '?' || *text == '*') {
            return true;
        }
    }
    return false;
}
