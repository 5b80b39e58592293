// A run ended at its N-th file-system call (call_stopper.h): the program
// starts traced, every process it forks is traced too, and each call's
// entry is looked at before the kernel makes it.
#include "model/call_stopper.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

namespace {

// A run that takes longer than this is ended: the sweep reports it.
constexpr unsigned run_limit_seconds = 60;
constexpr int syscall_stop = SIGTRAP | 0x80;  // with PTRACE_O_TRACESYSGOOD

enum class Names {
    Nothing,     // not a file-system call
    Path,        // its path argument names a file
    Descriptor,  // its first argument is a descriptor
    // A path relative to a descriptor (first argument) that may be empty
    // (AT_EMPTY_PATH) or null: then the call is on the descriptor.
    PathOrDescriptor,
};

Names names_of(long number) {
    switch (number) {
        case SYS_open:
        case SYS_openat:
        case SYS_creat:
        case SYS_stat:
        case SYS_lstat:
        case SYS_access:
        case SYS_faccessat:
        case SYS_faccessat2:
        case SYS_readlink:
        case SYS_readlinkat:
        case SYS_getcwd:
        case SYS_chdir:
        case SYS_rename:
        case SYS_renameat:
        case SYS_renameat2:
        case SYS_link:
        case SYS_linkat:
        case SYS_symlink:
        case SYS_symlinkat:
        case SYS_unlink:
        case SYS_unlinkat:
        case SYS_mkdir:
        case SYS_mkdirat:
        case SYS_rmdir:
        case SYS_truncate:
        case SYS_chmod:
        case SYS_fchmodat:
        case SYS_chown:
        case SYS_lchown:
        case SYS_fchownat:
        case SYS_utime:
        case SYS_utimes:
        case SYS_getxattr:
        case SYS_lgetxattr:
        case SYS_setxattr:
        case SYS_lsetxattr:
        case SYS_listxattr:
        case SYS_llistxattr:
        case SYS_removexattr:
        case SYS_lremovexattr:
        case SYS_execve:
        case SYS_mknod:
        case SYS_mknodat:
            return Names::Path;
        case SYS_read:
        case SYS_pread64:
        case SYS_readv:
        case SYS_preadv:
        case SYS_write:
        case SYS_pwrite64:
        case SYS_writev:
        case SYS_pwritev:
        case SYS_close:
        case SYS_fsync:
        case SYS_fdatasync:
        case SYS_ftruncate:
        case SYS_fchmod:
        case SYS_fchown:
        case SYS_fstat:
        case SYS_lseek:
        case SYS_getdents:
        case SYS_getdents64:
        case SYS_flock:
        case SYS_fgetxattr:
        case SYS_fsetxattr:
        case SYS_sync_file_range:
        case SYS_fallocate:
        case SYS_fadvise64:
        case SYS_fchdir:
        case SYS_syncfs:
        case SYS_copy_file_range:
            return Names::Descriptor;
        case SYS_newfstatat:
        case SYS_statx:
        case SYS_utimensat:
            return Names::PathOrDescriptor;
        default:
            return Names::Nothing;
    }
}

// Whether the descriptor `descriptor` of process `pid` is a file or a
// folder (the current directory for AT_FDCWD).
bool file_or_folder(pid_t pid, long long descriptor) {
    if (static_cast<int>(descriptor) == AT_FDCWD) {
        return true;
    }
    struct stat status;
    const std::string path = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(descriptor);
    return stat(path.c_str(), &status) == 0 && (S_ISREG(status.st_mode) || S_ISDIR(status.st_mode));
}

// Whether the path at `address` in process `pid` is empty (or null).
bool empty_path(pid_t pid, unsigned long long address) {
    if (address == 0) {
        return true;
    }
    errno = 0;
    const long word = ptrace(PTRACE_PEEKDATA, pid, reinterpret_cast<void*>(address), nullptr);
    return errno == 0 && (word & 0xFF) == 0;
}

bool file_system_call(pid_t pid, const __ptrace_syscall_info& info) {
    const auto& arguments = info.entry.args;
    switch (names_of(static_cast<long>(info.entry.nr))) {
        case Names::Path:
            return true;
        case Names::Descriptor:
            return file_or_folder(pid, static_cast<long long>(arguments[0]));
        case Names::PathOrDescriptor:
            return !empty_path(pid, arguments[1]) ||
                   file_or_folder(pid, static_cast<long long>(arguments[0]));
        default:
            return false;
    }
}

void start_traced(const StopPlan& plan) {
    const int input = open(plan.input.c_str(), O_RDONLY | O_CLOEXEC);
    const int output = open(plan.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (input < 0 || output < 0 || chdir(plan.folder.c_str()) != 0) {
        _exit(127);
    }
    dup2(input, STDIN_FILENO);
    dup2(output, STDOUT_FILENO);
    dup2(output, STDERR_FILENO);
    const rlimit no_core = {0, 0};  // SIGQUIT leaves no core file in the folder
    setrlimit(RLIMIT_CORE, &no_core);
    std::vector<char*> environment;
    for (const std::string& entry : plan.environment) {
        environment.push_back(const_cast<char*>(entry.c_str()));
    }
    environment.push_back(nullptr);
    char* arguments[] = {const_cast<char*>(plan.program.c_str()), nullptr};
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    raise(SIGSTOP);
    execve(plan.program.c_str(), arguments, environment.data());
    _exit(127);
}

void on_alarm(int) {}

}  // namespace

StoppedRun run_stopped_at_call(const StopPlan& plan) {
    StoppedRun run;
    const pid_t program = fork();
    if (program == 0) {
        start_traced(plan);
    }
    int status = 0;
    if (program < 0 || waitpid(program, &status, 0) != program || !WIFSTOPPED(status)) {
        return run;
    }
    ptrace(PTRACE_SETOPTIONS, program, nullptr,
           PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACEFORK | PTRACE_O_TRACEVFORK | PTRACE_O_TRACECLONE |
               PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL);
    run.traced = ptrace(PTRACE_SYSCALL, program, nullptr, nullptr) == 0;
    // A run that hangs is ended after the limit (the wait is interrupted).
    struct sigaction alarm_action {};
    alarm_action.sa_handler = on_alarm;
    sigaction(SIGALRM, &alarm_action, nullptr);
    alarm(run_limit_seconds);
    std::set<pid_t> live = {program};
    std::set<pid_t> started = {program};  // had their first stop
    for (;;) {
        const pid_t pid = waitpid(-1, &status, __WALL);
        if (pid < 0 && errno == EINTR) {
            for (const pid_t each : live) {
                kill(each, SIGKILL);
            }
            continue;
        }
        if (pid < 0) {
            break;  // no process of the run is left
        }
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            live.erase(pid);
            if (pid == program) {
                run.status = status;
            }
            continue;
        }
        if (!WIFSTOPPED(status)) {
            continue;
        }
        live.insert(pid);
        const int stop = WSTOPSIG(status);
        int deliver = 0;
        if (stop == syscall_stop) {
            __ptrace_syscall_info info{};
            if (ptrace(PTRACE_GET_SYSCALL_INFO, pid, reinterpret_cast<void*>(sizeof info), &info) >
                    0 &&
                info.op == PTRACE_SYSCALL_INFO_ENTRY && file_system_call(pid, info) &&
                ++run.calls == plan.stop_at) {
                run.stopped = true;
                if (plan.signal_number == SIGKILL) {
                    for (const pid_t each : live) {
                        kill(each, SIGKILL);
                    }
                    continue;
                }
                kill(program, plan.signal_number);
            }
        } else if ((status >> 16) != 0) {
            // A fork, a clone or an exec: the new process reports on its own.
        } else if (stop == SIGSTOP && started.insert(pid).second) {
            // A new process's first stop.
        } else {
            deliver = stop;  // a signal on its way to the process
        }
        ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(deliver)));
    }
    alarm(0);
    return run;
}
