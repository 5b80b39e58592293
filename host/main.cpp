// The host program: the host DOS over this process, the terminal as its
// front end, then the program, one run at a time in a directory it can work
// in (folder_check.h). Its command line (arguments.h) takes --help and
// --version alone. Drive Z:'s built-in COMMAND.COM is this program too, run
// in the child that load and execute forks (built_in_interpreter.h), never
// through main.
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "dos/entry.h"
#include "host/arguments.h"
#include "host/command/command_line.h"
#include "host/dos/controls.h"
#include "host/dos_names/folder_view.h"
#include "host/file_safety/directory_lock.h"
#include "host/file_safety/folder_check.h"
#include "host/file_safety/write_all.h"
#include "host/terminal/terminal.h"

extern char** environ;

namespace {

// The exit status of a run refused before the menu (nothing changed).
constexpr int refused_status = 1;

// The host path of this executable; empty when the system cannot tell.
std::string own_executable() {
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : "";
}

// Drive Z: is the folder `z` beside the executable (the build tree), else
// the executable's own folder (installed or copied), where its COMMAND.COM
// is built in.
std::string drive_z_folder(const std::string& executable) {
    if (executable.empty()) {
        return "z";
    }
    const std::string folder = executable.substr(0, executable.rfind('/') + 1);
    struct stat status;
    const bool beside = stat((folder + "z").c_str(), &status) == 0 && S_ISDIR(status.st_mode);
    return beside ? folder + "z" : folder;
}

}  // namespace

int main(int argc, char** argv) {
    const int answered = answer_command_line(argc, argv);
    if (answered >= 0) {
        return answered;
    }
    host_ignore_write_signals();
    host_lock_current_directory();
    const std::string problem = current_folder_problem();
    if (!problem.empty()) {
        write_all(STDERR_FILENO, problem.data(), problem.size());
        folder_view_end_run();  // the check's watch: no wait at the end (folder_view.h)
        return refused_status;
    }
    const std::string executable = own_executable();
    host_initialize(environ, drive_z_folder(executable));
    host_set_built_in_interpreter(executable, run_stand_in);
    host_set_terminal_front_end();
    host_check_program_block();
    program_entry();
}
