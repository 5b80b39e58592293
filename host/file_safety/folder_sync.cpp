// A folder's entries on disk (folder_sync.h).
#include "host/file_safety/folder_sync.h"

#include <fcntl.h>
#include <unistd.h>

// Flushes the folder's entries through a descriptor of the folder itself; a failed fsync is not
// reported.
void sync_folder(const std::string& folder) {
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        fsync(descriptor);
        close(descriptor);
    }
}
