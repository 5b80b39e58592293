// The checks of the current directory before the menu (folder_check.h).
#include "host/file_safety/folder_check.h"

#include <dirent.h>
#include <errno.h>
#include <limits.h>
#include <string.h>
#include <unistd.h>

#include <map>

#include "host/dos_names/dos_names.h"

namespace {

constexpr char cannot_work[] = "CERTMENU cannot work in this directory: ";
constexpr char nothing_changed[] = "Nothing was changed.\n";
// The DOS names of the files a run reads or changes.
constexpr const char* worked_names[] = {"KEPCERT.DAT", "KEPCERT.BAK", "EXHIBIT.1", "EXHIBIT.2",
                                        "EXHIBIT.TPL"};

bool worked_on(const std::string& canonical) {
    for (const char* name : worked_names) {
        if (canonical == name) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string current_folder_problem() {
    char folder[PATH_MAX];
    if (getcwd(folder, sizeof folder) == nullptr) {
        return std::string(cannot_work) +
               "its path is too long for this system, or it was removed.\n" + nothing_changed;
    }
    DIR* listing = opendir(folder);
    if (listing == nullptr) {
        return std::string(cannot_work) + "its list of files cannot be read (" + strerror(errno) +
               ").\n" + nothing_changed;
    }
    std::map<std::string, std::string> host_name_of;
    std::string problem;
    while (const dirent* entry = readdir(listing)) {
        std::string canonical;
        if (!dos_canonical_name(entry->d_name, false, &canonical) || !worked_on(canonical)) {
            continue;
        }
        const auto [named, first] = host_name_of.emplace(canonical, entry->d_name);
        if (!first) {
            problem = std::string(cannot_work) + named->second + " and " + entry->d_name +
                      " are one name to DOS.\nRename or remove one of them. " + nothing_changed;
            break;
        }
    }
    closedir(listing);
    return problem;
}
