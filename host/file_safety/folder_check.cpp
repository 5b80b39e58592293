// The checks of the current directory before the menu (folder_check.h).
#include "host/file_safety/folder_check.h"

#include <errno.h>
#include <limits.h>
#include <string.h>
#include <unistd.h>

#include "host/dos_names/folder_view.h"

namespace {

// Builds the refusal message, or an empty string, in three steps: the directory's path, the
// listing of that path, then a look through the listing for worked names with more than one
// holder. The first problem found ends the check.
constexpr char cannot_work[] = "CERTMENU cannot work in this directory: ";
constexpr char nothing_changed[] = "Nothing was changed.\n";
// The DOS names of the files a run reads or changes.
constexpr const char* worked_names[] = {"KEPCERT.DAT", "KEPCERT.BAK", "EXHIBIT.1", "EXHIBIT.2",
                                        "EXHIBIT.TPL"};

}  // namespace

std::string current_folder_problem() {
    char folder[PATH_MAX];
    if (getcwd(folder, sizeof folder) == nullptr) {
        return std::string(cannot_work) +
               "its path is too long for this system, or it was removed.\n" + nothing_changed;
    }
    const FolderListing* listing = folder_listing(folder);
    if (listing == nullptr) {
        return std::string(cannot_work) + "its list of files cannot be read (" + strerror(errno) +
               ").\n" + nothing_changed;
    }
    for (const char* name : worked_names) {
        const std::vector<std::string> holders = listing->dos_names.holders(name);
        // With KEPCERT.DAT and kepcert.dat both present, holders has two entries and the run is
        // refused; none or one passes, and of three only the first two are named.
        if (holders.size() > 1) {
            return std::string(cannot_work) + holders[0] + " and " + holders[1] +
                   " are one name to DOS.\nRename or remove one of them. " + nothing_changed;
        }
    }
    return "";
}
