// Programs that nobody but the user or root could have changed
// (trusted_program.h).
#include "host/file_safety/trusted_program.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/dos_names/dos_names.h"

namespace {

constexpr mode_t others_write = S_IWGRP | S_IWOTH;

bool owned_here(const struct stat& status) {
    return status.st_uid == geteuid() || status.st_uid == 0;
}

// Nobody else may replace the files of `folder`.
bool folder_kept(const std::string& folder) {
    struct stat status;
    return stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && owned_here(status) &&
           ((status.st_mode & others_write) == 0 || (status.st_mode & S_ISVTX) != 0);
}

}  // namespace

bool trusted_program(const std::string& host_path) {
    char real[PATH_MAX];
    struct stat status;
    if (realpath(host_path.c_str(), real) == nullptr || stat(real, &status) != 0 ||
        !owned_here(status) || (status.st_mode & others_write) != 0) {
        return false;
    }
    return folder_kept(host_parent(real)) &&
           (host_parent(host_path) == host_parent(real) || folder_kept(host_parent(host_path)));
}
