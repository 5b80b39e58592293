// Host tools of the qemu runner as children in their own process groups
// (see tool_process.h).
#include "support/tool_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <stdexcept>

// Spawns a program as the leader of its own process group, reading /dev/null and appending its
// output and errors to a log, then polls or waits for it with waitpid. A successful waitpid sets
// ended_, which keeps later calls from waiting again for a child already reaped. The destructor
// kills the group if the child has not been reaped by then.
extern char** environ;

namespace {

// This process's environment with `settings` in place of its own entries.
std::vector<std::string> merged_environment(const std::vector<std::string>& settings) {
    std::vector<std::string> environment = settings;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        // The name keeps its '=', so a setting "TZ=UTC0" replaces an inherited "TZ=..." but leaves
        // "TZDIR=..." in place.
        const std::string name = text.substr(0, text.find('=') + 1);
        if (std::none_of(settings.begin(), settings.end(),
                         [&name](const std::string& s) { return s.rfind(name, 0) == 0; })) {
            environment.push_back(text);
        }
    }
    return environment;
}

// The strings as the null-ended array posix_spawn takes.
std::vector<char*> c_strings(const std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (const std::string& text : strings) {
        // The pointers borrow the strings' memory, so `strings` must stay alive and unchanged
        // until the spawn call returns.
        pointers.push_back(const_cast<char*>(text.c_str()));
    }
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

ToolProcess::ToolProcess(const std::vector<std::string>& arguments,
                         const std::vector<std::string>& settings,
                         const std::filesystem::path& log) {
    const std::vector<std::string> environment = merged_environment(settings);
    std::vector<char*> argv = c_strings(arguments), envp = c_strings(environment);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // File actions run in the order added: descriptor 1 must already be the log when it is
    // duplicated onto 2.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the child's own pid the group id, which kill_group() relies on when it signals
    // -pid_.
    posix_spawnattr_setpgroup(&attributes, 0);
    const int error = posix_spawnp(&pid_, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // Throwing from the constructor skips the destructor, so no kill is sent without a child.
    if (error != 0) {
        throw std::runtime_error("cannot start " + arguments[0]);
    }
}

ToolProcess::~ToolProcess() {
    if (!ended_) {
        kill_group();
    }
}

bool ToolProcess::ended() {
    // With WNOHANG, waitpid returns 0 while the child still runs.
    if (!ended_ && waitpid(pid_, &status_, WNOHANG) == pid_) {
        ended_ = true;
    }
    return ended_;
}

int ToolProcess::wait() {
    if (!ended_ && waitpid(pid_, &status_, 0) == pid_) {
        ended_ = true;
    }
    return status();
}

void ToolProcess::kill_group() {
    kill(-pid_, SIGKILL);
    // Reaps the killed child, so that it does not stay a zombie and status() has its result.
    wait();
}

int ToolProcess::status() const {
    // A child ended by SIGKILL (9) gives 137.
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
}

int run_tool(const std::vector<std::string>& arguments, const std::filesystem::path& log) {
    ToolProcess tool(arguments, {"TZ=UTC0", "MTOOLS_SKIP_CHECK=1", "MTOOLS_NO_VFAT=1"}, log);
    return tool.wait();
}
