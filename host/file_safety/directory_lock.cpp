// One run at a time in a directory (directory_lock.h): an exclusive flock on
// the current directory, held by an open descriptor for the life of the
// process, so that the kernel lets it go however the process ends (a crashed
// or killed run never leaves it held).
#include "host/file_safety/directory_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "host/file_safety/write_all.h"

namespace {

constexpr char waiting_line[] = "Waiting for another CERTMENU in this directory to end...\n";
constexpr long retry_interval_ns = 100 * 1000 * 1000;

int held_directory = -1;

int lock_retrying(int descriptor, int operation) {
    int result;
    do {
        result = flock(descriptor, operation);
    } while (result != 0 && errno == EINTR);
    return result;
}

// The process that holds the flock on the directory `status` describes, as
// /proc/locks lists it; 0 when it cannot be told.
pid_t lock_holder(const struct stat& status) {
    std::ifstream locks("/proc/locks");
    std::string line;
    char device[64];
    std::snprintf(device, sizeof device, " %02x:%02x:%lu ", major(status.st_dev),
                  minor(status.st_dev), static_cast<unsigned long>(status.st_ino));
    while (std::getline(locks, line)) {
        if (line.find("FLOCK") == std::string::npos || line.find(device) == std::string::npos) {
            continue;
        }
        // "1: FLOCK  ADVISORY  WRITE 1234 fd:01:5678 0 EOF": the number
        // before the device is the holder.
        const size_t end = line.find(device);
        const size_t start = line.rfind(' ', end - 1);
        return static_cast<pid_t>(std::atol(line.substr(start + 1, end - start - 1).c_str()));
    }
    return 0;
}

// Whether the process `pid` is stopped (Ctrl-Z, SIGSTOP).
bool stopped(pid_t pid) {
    std::ifstream stat_file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat_file)), std::istreambuf_iterator<char>());
    // The state follows the command name, which is in parentheses.
    const size_t name_end = text.rfind(')');
    return name_end != std::string::npos && name_end + 2 < text.size() &&
           (text[name_end + 2] == 'T' || text[name_end + 2] == 't');
}

void say(const std::string& text) {
    write_all(STDERR_FILENO, text.data(), text.size());
}

// Waits until the lock is this process's, saying so once, and naming the
// holder whenever it is found stopped (it would hold the directory for ever).
bool wait_for_lock(int descriptor) {
    say(waiting_line);
    struct stat status;
    const bool known = fstat(descriptor, &status) == 0;
    pid_t named = 0;
    for (;;) {
        if (lock_retrying(descriptor, LOCK_EX | LOCK_NB) == 0) {
            return true;
        }
        if (errno != EWOULDBLOCK) {
            return false;
        }
        const pid_t holder = known ? lock_holder(status) : 0;
        if (holder > 0 && holder != named && stopped(holder)) {
            say("The other CERTMENU (process " + std::to_string(holder) +
                ") is stopped: bring it back (fg) or end it.\n");
            named = holder;
        }
        const timespec interval = {0, retry_interval_ns};
        nanosleep(&interval, nullptr);
    }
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
        if (!wait_for_lock(descriptor)) {
            close(descriptor);
            return;
        }
        // Keys typed on the terminal while this run waited were meant for
        // nobody yet: the menu comes first.
        if (isatty(STDIN_FILENO)) {
            tcflush(STDIN_FILENO, TCIFLUSH);
        }
    }
    held_directory = descriptor;
}
