// Load and execute (4B00h) and return code of child (4Dh). A program is a
// host executable started as a child process in the DOS current directory;
// see child_interface.h for how it receives the tail, the FCBs and the
// environment. Its output goes through a pipe onto the screen model, and
// the utility waits for its end.
#include <errno.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "dos/dos.h"
#include "platform/child_interface.h"
#include "platform/dos_errors.h"
#include "platform/faults.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/paths.h"
#include "platform/reset_parts.h"
#include "platform/screen.h"

namespace {

constexpr size_t tail_capacity = 127;  // the tail area after the length byte
constexpr uint32_t environment_capacity = 32768;
constexpr uint16_t ended_by_signal = 0x0100;
constexpr mode_t execute_bits = S_IXUSR | S_IXGRP | S_IXOTH;
constexpr size_t output_chunk = 4096;

HostLaunchHook launch_hook = nullptr;
std::vector<HostLaunch> launches;
// Kept until the next child ends; reading it does not clear it (DOSBox
// keeps it too).
uint16_t last_return_code = 0;

// The tail and FCBs behind the block's far pointers; false when one of them
// does not point at the program's data.
bool read_block(const LaunchBlock& block, HostLaunch* launch) {
    const auto* tail = static_cast<const uint8_t*>(host_near_address(block.command_tail));
    const auto* first = static_cast<const char*>(host_near_address(block.first_fcb));
    const auto* second = static_cast<const char*>(host_near_address(block.second_fcb));
    if (tail == nullptr || first == nullptr || second == nullptr) {
        return false;
    }
    launch->tail_length = tail[0];
    size_t length = 0;
    while (length < tail_capacity && tail[1 + length] != '\r') {
        ++length;
    }
    launch->tail.assign(reinterpret_cast<const char*>(tail + 1), length);
    launch->first_fcb.assign(first, sizeof(Fcb));
    launch->second_fcb.assign(second, sizeof(Fcb));
    return true;
}

// The entries of the environment block at `segment` (0: the utility's own).
bool read_environment(uint16_t segment, std::vector<std::string>* entries) {
    if (segment == 0) {
        segment = far_read_word(program_segment(), psp_environment_offset);
    }
    std::string entry;
    for (uint32_t offset = 0; offset < environment_capacity; ++offset) {
        const uint8_t* byte = host_far_address(segment, static_cast<uint16_t>(offset), 1);
        if (byte == nullptr) {
            return false;
        }
        if (*byte != 0) {
            entry += static_cast<char>(*byte);
        } else if (entry.empty()) {
            return true;
        } else {
            entries->push_back(entry);
            entry.clear();
        }
    }
    return false;
}

// The host file a DOS program path names, or DOS's reason why it cannot
// be started.
uint16_t find_program(const char* path, std::string* program) {
    HostTarget target;
    if (const uint16_t error = host_target(path, &target)) {
        return error;
    }
    if (target.device != DosDevice::None) {
        return host_error::access_denied;
    }
    if (!target.exists) {
        return host_error::file_not_found;
    }
    if (!S_ISREG(target.status.st_mode) || (target.status.st_mode & execute_bits) == 0) {
        return host_error::access_denied;
    }
    *program = target.host_path;
    return 0;
}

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

// Starts the program and waits for it. Returns 0 with its return code
// word, or DOS's error code when it could not be started.
uint16_t run_child(const std::string& program, const HostLaunch& launch,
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

}  // namespace

void host_set_launch_hook(HostLaunchHook hook) {
    launch_hook = hook;
}

const std::vector<HostLaunch>& host_launches() {
    return launches;
}

void host_reset_programs() {
    // The launch hook is a test's control and stays set.
    launches.clear();
    last_return_code = 0;
}

DosResult launch_program(const char* path, LaunchBlock* block) {
    HostLaunch launch{path, 0, "", "", ""};
    const bool block_readable = read_block(*block, &launch);
    launches.push_back(launch);
    uint16_t code;
    if (host_fault_due(HostCall::Launch, &code)) {
        return {true, code};
    }
    if (!block_readable) {
        return {true, host_error::invalid_memory_block};
    }
    uint16_t return_code = 0;
    if (launch_hook != nullptr) {
        if (const uint16_t error = launch_hook(launch, &return_code)) {
            return {true, error};
        }
        last_return_code = return_code;
        return {false, 0};
    }
    std::string program;
    if (const uint16_t error = find_program(path, &program)) {
        return {true, error};
    }
    std::vector<std::string> environment;
    if (!read_environment(block->environment, &environment)) {
        return {true, host_error::invalid_environment};
    }
    if (const uint16_t error = run_child(program, launch, environment, &return_code)) {
        return {true, error};
    }
    last_return_code = return_code;
    return {false, 0};
}

uint16_t dos_child_return_code() {
    return last_return_code;
}
