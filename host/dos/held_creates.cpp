// Empty created files held apart until a call could see them (held_creates.h).
#include "host/dos/held_creates.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

// As many as DOS's handle table holds open files: a program that creates
// more names and closes them at once has the oldest take its name first.
constexpr size_t held_most = 20;

struct HeldCreate {
    std::string folder;
    std::string dos_name;
    int descriptor;
    ReplacementFile replacement;
};

std::vector<HeldCreate> held;

void settle(HeldCreate* file) {
    replacement_finish(file->descriptor, &file->replacement);
    close(file->descriptor);
}

}  // namespace

bool host_hold_empty_create(HostHandle* open) {
    struct stat status;
    if (open->replacement.written || open->stamp_set || fstat(open->descriptor, &status) != 0 ||
        status.st_size != 0) {
        return false;
    }
    if (held.size() == held_most) {
        settle(&held.front());
        held.erase(held.begin());
    }
    held.push_back({open->folder, open->dos_name, open->descriptor, open->replacement});
    return true;
}

bool host_drop_empty_create(const std::string& folder, const std::string& dos_name) {
    for (auto file = held.begin(); file != held.end(); ++file) {
        if (file->folder == folder && file->dos_name == dos_name) {
            replacement_discard(&file->replacement);
            close(file->descriptor);
            held.erase(file);
            return true;
        }
    }
    return false;
}

bool host_held_empty_create(const std::string& folder, const std::string& dos_name,
                            bool* read_only) {
    for (const HeldCreate& file : held) {
        struct stat status;
        if (file.folder == folder && file.dos_name == dos_name) {
            *read_only = fstat(file.descriptor, &status) == 0 && (status.st_mode & S_IWUSR) == 0;
            return true;
        }
    }
    return false;
}

void host_settle_empty_creates() {
    for (HeldCreate& file : held) {
        settle(&file);
    }
    held.clear();
}
