/*
 * Runs a program as a child process that a test can type to, signal and wait for. The constructor
 * forks with a pipe as the child's standard input and two files in a temporary folder as its
 * output and error; the text readers open those files afresh on each call. The waits poll ended(),
 * the one place that reaps the child and keeps its status, after which pid_ is -1. The destructor
 * ends the input and removes the temporary folder.
 */
#include "support/certmenu_process.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "support/ordinary_user.h"
#include "support/temporary_folder.h"

namespace {

constexpr long poll_interval_ns = 10 * 1000 * 1000;

// The monotonic clock keeps a deadline in place when the system's time of day is set.
double now_seconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void pause_briefly() {
    const timespec interval = {0, poll_interval_ns};
    nanosleep(&interval, nullptr);
}

// A file that is not there yet reads as empty text, so callers can poll from the fork on.
std::string file_text(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The bytes the process has handed to write() so far, -1 once it is gone.
long long written_bytes(pid_t pid) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string key;
    long long value;
    // The file holds pairs such as "wchar: 4096", which the two reads take as a name and a number.
    while (io >> key >> value) {
        if (key == "wchar:") {
            return value;
        }
    }
    return -1;
}

}  // namespace

CertmenuProcess::CertmenuProcess(const std::string& program, const std::string& folder,
                                 const ProcessSettings& settings)
    : output_folder_(make_temporary_folder("process")) {
    int keys[2];
    // Close-on-exec keeps the pipe's own descriptors out of the program: with a copy of the write
    // end it would never see its input end. The dup2 copies below stay open.
    if (pipe2(keys, O_CLOEXEC) != 0) {
        return;
    }
    const std::string output = output_folder_ + "/stdout";
    const std::string error = output_folder_ + "/stderr";
    pid_ = fork();
    if (pid_ == 0) {
        dup2(keys[0], STDIN_FILENO);
        const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(error.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const bool inside = settings.folder_descriptor >= 0
                                ? fchdir(settings.folder_descriptor) == 0
                                : chdir(folder.c_str()) == 0;
        if (out < 0 || err < 0 || !inside) {
            _exit(127);
        }
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        // No core file lands in the folder when SIGQUIT ends the run.
        const rlimit no_core = {0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        // Its own process group, so that a signal meant for it stays with it.
        setpgid(0, 0);
        ::signal(SIGPIPE, SIG_DFL);
        // This follows the SIGPIPE default, so a listed SIGPIPE stays ignored. Ignored signals
        // remain ignored across exec.
        for (const int ignored : settings.ignored_signals) {
            ::signal(ignored, SIG_IGN);
        }
        if (settings.file_size_limit != RLIM_INFINITY) {
            const rlimit size = {settings.file_size_limit, settings.file_size_limit};
            setrlimit(RLIMIT_FSIZE, &size);
        }
        if (settings.umask >= 0) {
            umask(static_cast<mode_t>(settings.umask));
        }
        // The user is dropped last, so the output files are opened and the folder is entered with
        // the tests' own rights.
        if (settings.user >= 0 && !become_user(settings.user)) {
            _exit(126);
        }
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // With a read end left open here, typing to an ended child would fill the pipe instead of
    // failing with EPIPE.
    close(keys[0]);
    input_ = keys[1];
}

CertmenuProcess::~CertmenuProcess() {
    end_input();
    if (pid_ > 0 && wait(0) == -1) {
        kill(pid_, SIGKILL);
        wait(10);
    }
    remove_temporary_folder(output_folder_);
}

void CertmenuProcess::type(const std::string& keys) {
    // A run that has already ended (refused before the menu, say) has closed
    // its input: the write then fails with EPIPE instead of ending the test.
    struct sigaction ignore = {}, previous = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous);
    size_t done = 0;
    while (input_ >= 0 && done < keys.size()) {
        const ssize_t put = write(input_, keys.data() + done, keys.size() - done);
        if (put <= 0) {
            break;
        }
        // A write may take only part of the keys; the next one goes on from there.
        done += static_cast<size_t>(put);
    }
    sigaction(SIGPIPE, &previous, nullptr);
}

void CertmenuProcess::end_input() {
    if (input_ >= 0) {
        close(input_);
        input_ = -1;
    }
}

void CertmenuProcess::signal(int signal_number) {
    if (pid_ > 0) {
        kill(pid_, signal_number);
    }
}

bool CertmenuProcess::ended() {
    if (pid_ <= 0) {
        return true;
    }
    int status = 0;
    const pid_t reaped = waitpid(pid_, &status, WNOHANG);
    // An interrupted call counts as still running, and the next poll asks again.
    if (reaped == 0 || (reaped < 0 && errno == EINTR)) {
        return false;
    }
    status_ = reaped == pid_ ? status : -1;
    pid_ = -1;
    return true;
}

int CertmenuProcess::wait(double seconds) {
    const double deadline = now_seconds() + seconds;
    while (!ended()) {
        if (now_seconds() >= deadline) {
            return -1;
        }
        pause_briefly();
    }
    return status_;
}

bool CertmenuProcess::wait_for_error(const std::string& text, double seconds) {
    const double deadline = now_seconds() + seconds;
    while (error_text().find(text) == std::string::npos) {
        if (ended() || now_seconds() >= deadline) {
            // The text is read once more, because the child may have written it between the last
            // look and its end.
            return error_text().find(text) != std::string::npos;
        }
        pause_briefly();
    }
    return true;
}

bool CertmenuProcess::wait_for_written(long long bytes, double seconds) {
    const double deadline = now_seconds() + seconds;
    for (;;) {
        if (ended() || now_seconds() >= deadline) {
            return false;
        }
        if (written_bytes(pid_) >= bytes) {
            return true;
        }
        pause_briefly();
    }
}

std::string CertmenuProcess::output_text() const {
    return file_text(output_folder_ + "/stdout");
}

std::string CertmenuProcess::error_text() const {
    return file_text(output_folder_ + "/stderr");
}
