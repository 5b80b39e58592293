// A DOS child as a host process: started with the arguments and environment
// of child_interface.h in the DOS current directory, its output copied onto
// the screen model through a pipe, waited for to its end.
#include "child_process.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "drive_services.h"
#include "host/dos/child_interface.h"
#include "host/dos_names/dos_errors.h"
#include "screen_model.h"

namespace {

constexpr uint16_t ended_by_signal = 0x0100;
constexpr size_t output_chunk = 4096;

uint16_t error_of_exec(int error) {
    switch (error) {
        case ENOENT:
            return host_error::file_not_found;
        case ENOTDIR:
            return host_error::path_not_found;
        case EACCES:
        case EPERM:
            return host_error::access_denied;
        case ENOMEM:
            return host_error::insufficient_memory;
        case E2BIG:
            return host_error::invalid_environment;
        default:
            return host_error::invalid_format;
    }
}

std::string fcb_argument(const std::string& fcb) {
    return child_encode_hex(reinterpret_cast<const uint8_t*>(fcb.data()), child_fcb_bytes);
}

ssize_t read_retrying(int descriptor, void* buffer, size_t size) {
    ssize_t got;
    do {
        got = read(descriptor, buffer, size);
    } while (got < 0 && errno == EINTR);
    return got;
}

// Copies the child's output onto the screen until every writer closed it.
void show_output(int descriptor) {
    uint8_t chunk[output_chunk];
    ssize_t got;
    while ((got = read_retrying(descriptor, chunk, sizeof chunk)) > 0) {
        for (ssize_t i = 0; i < got; ++i) {
            host_screen_write_dos(chunk[i]);
        }
        host_screen_refresh();
    }
}

uint16_t wait_for(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return 0;
        }
    }
    if (WIFSIGNALED(status)) {
        return static_cast<uint16_t>(ended_by_signal | (WTERMSIG(status) & 0xFF));
    }
    return static_cast<uint16_t>(WEXITSTATUS(status) & 0xFF);
}

}  // namespace

uint16_t host_run_child(const std::string& program, const HostLaunch& launch,
                        const std::vector<std::string>& environment, uint16_t* return_code) {
    std::vector<std::string> arguments = {program, launch.tail, fcb_argument(launch.first_fcb),
                                          fcb_argument(launch.second_fcb),
                                          std::to_string(launch.tail_length)};
    std::vector<char*> argv, envp;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> entries = environment;
    for (std::string& entry : entries) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    const DosDrives drives = host_drives();
    const std::string folder =
        drives.current_drive == dos_drive_z ? drives.z_root : drives.c_current;

    int output[2], exec_report[2];
    if (pipe2(output, O_CLOEXEC) != 0) {
        return host_error::insufficient_memory;
    }
    if (pipe2(exec_report, O_CLOEXEC) != 0) {
        close(output[0]);
        close(output[1]);
        return host_error::insufficient_memory;
    }
    const pid_t child = fork();
    if (child == 0) {
        dup2(output[1], STDOUT_FILENO);
        dup2(output[1], STDERR_FILENO);
        int error = 0;
        if (!folder.empty() && chdir(folder.c_str()) != 0) {
            error = errno;
        } else {
            execve(program.c_str(), argv.data(), envp.data());
            error = errno;
        }
        // Tells the parent why the program did not start.
        const ssize_t ignored = write(exec_report[1], &error, sizeof error);
        (void)ignored;
        _exit(127);
    }
    close(output[1]);
    close(exec_report[1]);
    if (child < 0) {
        close(output[0]);
        close(exec_report[0]);
        return host_error::insufficient_memory;
    }
    int error = 0;
    // The report pipe closes without data once execve has succeeded.
    const bool failed = read_retrying(exec_report[0], &error, sizeof error) == sizeof error;
    close(exec_report[0]);
    show_output(output[0]);
    close(output[0]);
    const uint16_t status = wait_for(child);
    if (failed) {
        return error_of_exec(error);
    }
    *return_code = status;
    return 0;
}
