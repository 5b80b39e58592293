// A DOS child as a host process: started with the arguments and environment
// of child_interface.h in the DOS current directory, its output copied onto
// the screen model through a pipe until it ends (what it left running with
// the pipe is no concern of the run's), waited for to its end. While it
// runs it has the terminal as at a shell prompt: the front end hands it
// over, and Ctrl-C and Ctrl-\ are the child's (the utility ignores them
// meanwhile, as a shell does for the command it waits for, in the same
// process group).
// A built-in program runs in the forked child itself, which first undoes
// what exec would have undone.
#include "host/dos/child_process.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdio_ext.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "dos/layouts.h"
#include "host/dos/child_interface.h"
#include "host/dos/drive_services.h"
#include "host/dos/front_end.h"
#include "host/dos/screen_model.h"
#include "host/dos_names/folder_view.h"

namespace {

constexpr uint16_t ended_by_signal = 0x0100;
constexpr size_t output_chunk = 4096;
// While output streams the display follows it at its own pace; once the
// child is quiet this long, the screen is shown as it stands.
constexpr int quiet_ms = 20;
// How often a quiet wait has the front end look at its display (a resize,
// a continue after a stop): they interrupt the wait anyway, this only bounds
// one that comes just before the wait begins.
constexpr int idle_wake_ms = 250;
constexpr int keyboard_signals[] = {SIGINT, SIGQUIT};
// Signals that would end the utility for a write: ignored, so that the write
// fails instead (EPIPE, EFBIG) and the run ends its own way.
constexpr int write_signals[] = {SIGPIPE, SIGXFSZ};
constexpr size_t write_signal_count = sizeof write_signals / sizeof write_signals[0];
// Their actions as the utility was started with them, for its children.
struct sigaction started_write_actions[write_signal_count];
bool write_signals_ignored = false;

uint16_t error_of_exec(int error) {
    switch (error) {
        case ENOENT:
            return dos_error::file_not_found;
        case ENOTDIR:
            return dos_error::path_not_found;
        case EACCES:
        case EPERM:
            return dos_error::access_denied;
        case ENOMEM:
            return dos_error::insufficient_memory;
        case E2BIG:
            return dos_error::invalid_environment;
        default:
            return dos_error::invalid_format;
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

// Whether the child has ended (it is left to be waited for).
bool ended(pid_t child) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == child;
}

// Shows what the pipe holds now, at most its size: what the child wrote
// before it ended, not what a process it left running goes on writing.
void show_what_is_left(int descriptor) {
    const int size = fcntl(descriptor, F_GETPIPE_SZ);
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) | O_NONBLOCK);
    uint8_t chunk[output_chunk];
    for (ssize_t left = size > 0 ? size : output_chunk; left > 0;) {
        const ssize_t got = read_retrying(descriptor, chunk, sizeof chunk);
        if (got <= 0) {
            break;
        }
        for (ssize_t i = 0; i < got; ++i) {
            host_screen_write_dos(chunk[i]);
        }
        left -= got;
    }
}

// Copies the child's output onto the screen until the child has ended (a
// process it left running may hold the pipe open long after) or every
// writer closed the pipe. The child's end wakes the wait through a pidfd;
// without one it is seen at the next quiet wake.
void show_output(int descriptor, pid_t child) {
    const int end = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    uint8_t chunk[output_chunk];
    bool unshown = false;  // output came since the screen was last shown
    for (;;) {
        pollfd watched[2] = {{descriptor, POLLIN, 0}, {end, POLLIN, 0}};
        const int ready = poll(watched, 2, unshown ? quiet_ms : idle_wake_ms);
        if (ready < 0 && errno != EINTR) {
            break;
        }
        if ((watched[1].revents & POLLIN) != 0 || (end < 0 && ready == 0 && ended(child))) {
            show_what_is_left(descriptor);
            break;
        }
        if (ready <= 0) {
            host_screen_refresh();
            unshown = false;
            continue;
        }
        const ssize_t got = read_retrying(descriptor, chunk, sizeof chunk);
        if (got <= 0) {
            break;
        }
        for (ssize_t i = 0; i < got; ++i) {
            host_screen_write_dos(chunk[i]);
        }
        unshown = true;
    }
    host_screen_refresh();
    if (end >= 0) {
        close(end);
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

// The utility's own actions for the keyboard's signals, kept while they are
// ignored for a child.
struct KeyboardSignals {
    struct sigaction actions[sizeof keyboard_signals / sizeof keyboard_signals[0]];
};

KeyboardSignals ignore_keyboard_signals() {
    KeyboardSignals kept;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    int i = 0;
    for (const int signal_number : keyboard_signals) {
        sigaction(signal_number, &ignore, &kept.actions[i++]);
    }
    return kept;
}

void restore_keyboard_signals(const KeyboardSignals& kept) {
    int i = 0;
    for (const int signal_number : keyboard_signals) {
        sigaction(signal_number, &kept.actions[i++], nullptr);
    }
}

// In the child: the keyboard's signals and the write signals as the utility
// got them (ignored only when they were ignored already).
void default_keyboard_signals(const KeyboardSignals& kept) {
    int i = 0;
    for (const int signal_number : keyboard_signals) {
        if (kept.actions[i++].sa_handler != SIG_IGN) {
            signal(signal_number, SIG_DFL);
        }
    }
    for (size_t j = 0; write_signals_ignored && j < write_signal_count; ++j) {
        if (started_write_actions[j].sa_handler != SIG_IGN) {
            signal(write_signals[j], SIG_DFL);
        }
    }
}

// What exec does to a process before the new program starts, for a
// built-in program in the forked child: caught signals back to their
// default (ignored ones stay ignored), no alternate signal stack, every
// close-on-exec descriptor closed (the folder watch just before the program
// starts: folder_view_start_program), no buffered stdio data of the
// utility's, the DOS environment as the process's.
void as_after_exec(char** environment) {
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        struct sigaction current;
        if (sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler != SIG_IGN &&
            current.sa_handler != SIG_DFL) {
            signal(signal_number, SIG_DFL);
        }
    }
    stack_t no_stack{};
    no_stack.ss_flags = SS_DISABLE;
    sigaltstack(&no_stack, nullptr);
    if (DIR* descriptors = opendir("/proc/self/fd")) {
        std::vector<int> closing;
        while (const dirent* item = readdir(descriptors)) {
            const int descriptor = atoi(item->d_name);
            const int flags = item->d_name[0] == '.' ? -1 : fcntl(descriptor, F_GETFD);
            if (descriptor != dirfd(descriptors) && descriptor != folder_view_descriptor() &&
                flags >= 0 && (flags & FD_CLOEXEC) != 0) {
                closing.push_back(descriptor);
            }
        }
        closedir(descriptors);
        for (const int descriptor : closing) {
            close(descriptor);
        }
    }
    for (FILE* stream : {stdin, stdout, stderr}) {
        __fpurge(stream);
    }
    environ = environment;
}

// An exception out of a program's main ends it as uncaught (std::terminate),
// never in the utility's frames that the forked child still has.
int run_entry(HostProgramEntry entry, int argc, char** argv) noexcept {
    return entry(argc, argv);
}

}  // namespace

void host_ignore_write_signals() {
    if (write_signals_ignored) {
        return;
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (size_t i = 0; i < write_signal_count; ++i) {
        sigaction(write_signals[i], &ignore, &started_write_actions[i]);
    }
    write_signals_ignored = true;
}

uint16_t host_run_child(const HostProgram& program, const HostLaunch& launch,
                        const std::vector<std::string>& environment, uint16_t* return_code) {
    std::vector<std::string> arguments = {program.path, launch.tail, fcb_argument(launch.first_fcb),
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
        return dos_error::insufficient_memory;
    }
    if (pipe2(exec_report, O_CLOEXEC) != 0) {
        close(output[0]);
        close(output[1]);
        return dos_error::insufficient_memory;
    }
    host_front_end_child_starts();
    const KeyboardSignals kept = ignore_keyboard_signals();
    // No handler of the utility's runs in the child between fork and exec
    // (or the built-in program's start): signals wait until then.
    sigset_t all, before;
    sigfillset(&all);
    sigprocmask(SIG_SETMASK, &all, &before);
    folder_view_catch_up();
    const pid_t child = fork();
    if (child == 0) {
        default_keyboard_signals(kept);
        dup2(output[1], STDOUT_FILENO);
        dup2(output[1], STDERR_FILENO);
        int error = 0;
        if (!folder.empty() && chdir(folder.c_str()) != 0) {
            error = errno;
        } else if (program.entry != nullptr) {
            as_after_exec(envp.data());
            sigprocmask(SIG_SETMASK, &before, nullptr);
            // The program's listings checked the last thing before it starts.
            folder_view_start_program();
            const int status =
                run_entry(program.entry, static_cast<int>(arguments.size()), argv.data());
            fflush(stdout);
            fflush(stderr);
            _exit(status);
        } else {
            sigprocmask(SIG_SETMASK, &before, nullptr);
            execve(program.path.c_str(), argv.data(), envp.data());
            error = errno;
        }
        // Tells the parent why the program did not start.
        const ssize_t ignored = write(exec_report[1], &error, sizeof error);
        (void)ignored;
        _exit(127);
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    close(output[1]);
    close(exec_report[1]);
    if (child < 0) {
        restore_keyboard_signals(kept);
        host_front_end_child_ends();
        close(output[0]);
        close(exec_report[0]);
        return dos_error::insufficient_memory;
    }
    int error = 0;
    // The report pipe closes without data once execve has succeeded.
    const bool failed = read_retrying(exec_report[0], &error, sizeof error) == sizeof error;
    close(exec_report[0]);
    show_output(output[0], child);
    close(output[0]);
    const uint16_t status = wait_for(child);
    restore_keyboard_signals(kept);
    host_front_end_child_ends();
    if (failed) {
        return error_of_exec(error);
    }
    *return_code = status;
    return 0;
}
