// A link's own copy (private_copy.h), made as a replacement file
// (replacement_file.h) so that it takes the link's name whole.
#include "host/file_safety/private_copy.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/file_safety/replacement_file.h"
#include "host/file_safety/write_all.h"

namespace {

// Copies an open file's data into a replacement file, gives it the same mode and times, and puts
// it over the name last, so an earlier failure leaves the name as it was.
constexpr size_t chunk_bytes = 65536;

bool copy_data(int from, int to) {
    char chunk[chunk_bytes];
    off_t offset = 0;
    for (;;) {
        // pread leaves the source's position alone, so copying does not move the caller's
        // descriptor.
        const ssize_t got = pread(from, chunk, sizeof chunk, offset);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return got == 0;
        }
        if (write_all(to, chunk, static_cast<size_t>(got)) != static_cast<size_t>(got)) {
            return false;
        }
        offset += got;
    }
}

}  // namespace

int private_copy(const std::string& folder, const std::string& host_path, int descriptor) {
    struct stat status;
    const off_t position = lseek(descriptor, 0, SEEK_CUR);
    if (position < 0 || fstat(descriptor, &status) != 0) {
        return -1;
    }
    ReplacementFile copy;
    const int copied = replacement_open(folder, host_path, &copy);
    if (copied < 0) {
        return -1;
    }
    const timespec times[2] = {status.st_atim, status.st_mtim};
    // The times are set after the data, since writing would stamp the copy with a new modification
    // time.
    if (!copy_data(descriptor, copied) || fchmod(copied, status.st_mode & 07777) != 0 ||
        futimens(copied, times) != 0 || lseek(copied, position, SEEK_SET) != position ||
        !replacement_finish(copied, &copy)) {
        // A failed finish has discarded the copy already; this repeat then finds no hidden name to
        // remove.
        replacement_discard(&copy);
        close(copied);
        return -1;
    }
    return copied;
}
