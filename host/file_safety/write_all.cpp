// Whole writes (write_all.h).
#include "host/file_safety/write_all.h"

#include <errno.h>
#include <unistd.h>

// Offers write only what is still left: after 4 of 10 bytes, the next call gets 6 from offset 4.
size_t write_all(int descriptor, const void* data, size_t length) {
    const char* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < length) {
        const ssize_t put = write(descriptor, bytes + done, length - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            // A return of 0 sets no errno, so the caller would otherwise read a stale one.
            if (put == 0) {
                errno = EIO;
            }
            break;
        }
        done += static_cast<size_t>(put);
    }
    return done;
}
