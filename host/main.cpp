// The host program: the host DOS over this process, the terminal as its
// front end, then the program.
#include <unistd.h>

#include <string>

#include "dos/entry.h"
#include "host/dos/controls.h"
#include "host/terminal/terminal.h"

extern char** environ;

namespace {

// Drive Z: is the folder `z` beside the executable.
std::string drive_z_folder() {
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) {
        return "z";
    }
    std::string path(buffer, static_cast<size_t>(length));
    const size_t slash = path.rfind('/');
    return path.substr(0, slash + 1) + "z";
}

}  // namespace

int main() {
    host_initialize(environ, drive_z_folder());
    host_set_terminal_display(isatty(STDOUT_FILENO) != 0);
    host_check_program_block();
    program_entry();
}
