// One run at a time in a directory (directory_lock.h):
// an exclusive flock on the current directory, held by an open descriptor
// for the life of the process, so that the kernel lets it go however the
// process ends (a crashed or killed run never leaves it held).
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

#include "directory_lock.h"
#include "write_all.h"

namespace {

constexpr char waiting_line[] = "Waiting for another CERTMENU in this directory to end...\n";

int held_directory = -1;

int lock_retrying(int descriptor, int operation) {
    int result;
    do {
        result = flock(descriptor, operation);
    } while (result != 0 && errno == EINTR);
    return result;
}

}  // namespace

void host_lock_current_directory() {
    if (held_directory >= 0) {
        return;
    }
    const int descriptor = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return;  // a directory that cannot be opened cannot be locked either
    }
    if (lock_retrying(descriptor, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) {
            close(descriptor);  // no locks on this file system: run unlocked
            return;
        }
        write_all(STDERR_FILENO, waiting_line, sizeof waiting_line - 1);
        if (lock_retrying(descriptor, LOCK_EX) != 0) {
            close(descriptor);
            return;
        }
    }
    held_directory = descriptor;
}
