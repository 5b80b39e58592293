/*
 * Runs a shell in a detached tmux session, types into it and reads back its screen. Each operation
 * starts the tmux program anew through run, with the socket name and configuration file the
 * constructor chose, so that it reaches the session's own server. Reading goes through capture,
 * which cuts the pane's text into rows of fixed width, and wait_for repeats it until a condition
 * holds or time runs out. Sending keys does not wait for the program in the pane to react, hence
 * the polling.
 */
#include "support/tmux.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <vector>

extern char** environ;

namespace {

constexpr int poll_interval_ms = 50;

// Runs `arguments` (argv[0] looked up on PATH) and waits for it; the
// standard output is collected when `output` is given.
bool run(const std::vector<std::string>& arguments, std::string* output) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        // The pointers borrow the strings of `arguments`, which must stay unchanged until the
        // spawn; the cast is there because posix_spawnp takes non-const char pointers.
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    int fds[2];
    // Close-on-exec keeps both pipe ends out of the child; the copy that dup2 makes as its
    // standard output stays open.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    pid_t child = -1;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must go before the loop below, or read would never report the end of
    // the output.
    close(fds[1]);
    std::string received;
    char buffer[4096];
    ssize_t got;
    // Read even when the caller wants no output, so that the child cannot block on a full pipe.
    while (spawned == 0 && (got = read(fds[0], buffer, sizeof buffer)) > 0) {
        received.append(buffer, static_cast<size_t>(got));
    }
    close(fds[0]);
    if (spawned != 0) {
        return false;
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (output != nullptr) {
        *output = received;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void sleep_ms(int ms) {
    timespec pause{ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&pause, nullptr);
}

long now_ms() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

}  // namespace

std::string tmux_missing() {
    return run({"tmux", "-V"}, nullptr) ? "" : "tmux cannot be started (install tmux)";
}

TmuxSession::TmuxSession(const std::string& folder, int width, int height) {
    static std::atomic<int> sessions{0};
    // The process id keeps test processes running at once apart, the counter the sessions within
    // one process.
    const std::string name =
        "certmenu-test-" + std::to_string(getpid()) + "-" + std::to_string(sessions++);
    socket_ = name;
    // No status line: the pane is the whole 80 x 25 window.
    config_ = "/tmp/" + name + ".conf";
    // The temporary stream is closed at the end of this statement, so the file is written before
    // tmux reads it.
    std::ofstream(config_) << "set -g status off\n";
    started_ = tmux({"new-session", "-d", "-x", std::to_string(width), "-y", std::to_string(height),
                     "-c", folder, "env PS1='$ ' sh"});
}

TmuxSession::~TmuxSession() {
    tmux({"kill-server"});
    unlink(config_.c_str());
}

bool TmuxSession::tmux(std::initializer_list<std::string> arguments, std::string* output) {
    std::vector<std::string> command = {"tmux", "-L", socket_, "-f", config_};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return run(command, output);
}

void TmuxSession::type(const std::string& text, bool enter) {
    if (!text.empty()) {
        // With -l the text goes in literally: "Enter" is typed as five letters, whereas press
        // sends it as the key.
        tmux({"send-keys", "-l", text});
    }
    if (enter) {
        tmux({"send-keys", "Enter"});
    }
}

void TmuxSession::press(const std::string& key) {
    tmux({"send-keys", key});
}

void TmuxSession::resize(int width, int height) {
    tmux({"resize-window", "-x", std::to_string(width), "-y", std::to_string(height)});
}

void TmuxSession::wipe() {
    tmux({"send-keys", "-R"});
}

TmuxSession::Screen TmuxSession::capture() {
    std::string text;
    tmux({"capture-pane", "-p"}, &text);
    Screen screen;
    size_t start = 0;
    for (std::string& row : screen) {
        const size_t end = text.find('\n', start);
        row = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        row.resize(columns, ' ');
        // Once the text is used up, start stays at its size, so substr yields "" and the remaining
        // rows become blanks.
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return screen;
}

TmuxSession::Screen TmuxSession::wait_for(const std::function<bool(const Screen&)>& ready,
                                          int timeout_ms) {
    const long deadline = now_ms() + timeout_ms;
    for (;;) {
        Screen screen = capture();
        // The screen is captured at least once, even with a timeout of 0, and the last one is
        // returned whether or not it is ready.
        if (ready(screen) || now_ms() >= deadline) {
            return screen;
        }
        sleep_ms(poll_interval_ms);
    }
}

bool TmuxSession::wait_for_text(int row, int column, const std::string& text, int timeout_ms) {
    const Screen screen = wait_for(
        [&](const Screen& shown) { return shown[row].compare(column, text.size(), text) == 0; },
        timeout_ms);
    // Compared again because wait_for does not say whether it ended by a match or by the timeout.
    return screen[row].compare(column, text.size(), text) == 0;
}

std::string TmuxSession::shown() {
    std::string text = "\n";
    int number = 0;
    for (const std::string& row : capture()) {
        text += (number < 10 ? " " : "") + std::to_string(number) + "|" + row + "|\n";
        ++number;
    }
    return text;
}
