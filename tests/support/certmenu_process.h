// The host program (build/certmenu, or a copy of it) as a real process, as a
// user starts it: in a folder, with keys typed into a pipe on its standard
// input, its standard output and error kept in files of their own (not in
// the folder). For what only a whole process shows: signals, two runs at
// once, an installed copy.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <string>
#include <vector>

// What the process starts with besides the folder: a user, a umask, a limit.
struct ProcessSettings {
    // An ordinary user to run as (user and group id), dropped to in the
    // child when the tests run as root; -1 keeps the tests' own.
    int user = -1;
    int umask = -1;                          // -1 keeps the tests' own
    rlim_t file_size_limit = RLIM_INFINITY;  // as `ulimit -f`, in bytes
    std::vector<int> ignored_signals = {};   // ignored when it starts, as nohup does
    // The folder as an open descriptor (for a path too long to name); -1:
    // the folder by its path.
    int folder_descriptor = -1;
};

class CertmenuProcess {
  public:
    CertmenuProcess(const std::string& program, const std::string& folder,
                    const ProcessSettings& settings = {});
    // Kills the process when it still runs.
    ~CertmenuProcess();
    CertmenuProcess(const CertmenuProcess&) = delete;
    CertmenuProcess& operator=(const CertmenuProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // Keys typed; the input stays open until end_input.
    void type(const std::string& keys);
    void end_input();
    // Sends `signal_number` to the process.
    void signal(int signal_number);
    // Waits until it ends. Returns the wait status, or -1 after `seconds`
    // (it still runs).
    int wait(double seconds);
    // Waits until its standard error holds `text`; false after `seconds` or
    // when it ended without.
    bool wait_for_error(const std::string& text, double seconds);
    // Waits until it has handed `bytes` bytes to write() (its copy is under
    // way); false after `seconds` or when it ended first.
    bool wait_for_written(long long bytes, double seconds);
    std::string error_text() const;
    // What it wrote to standard output (a file: the last screen as text).
    std::string output_text() const;

  private:
    // Whether it has ended (its status is kept then).
    bool ended();

    pid_t pid_ = -1;
    int status_ = -1;
    int input_ = -1;
    std::string output_folder_;
};
