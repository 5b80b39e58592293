// What a started program finds of its process, written as lines of text so
// that two ways of starting one program can be compared: its arguments,
// environment and folder, every signal's disposition and whether it is
// blocked, the alternate signal stack, the open descriptors (pipes without
// their inode, which differ from launch to launch) and the stdio bytes
// still waiting in its buffers. Header-only: the host program VIEW.COM
// writes it, and a test runs the same code as a built-in program.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdio_ext.h>
#include <stdlib.h>
#include <unistd.h>

#include <map>
#include <string>

#include "support/test_text.h"

extern char** environ;

// Under the address sanitizer a program's runtime catches these faults and
// sets an alternate signal stack at its own start, after exec: the view
// leaves them out, as they are not what the program was started with.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool process_view_leaves_out_faults = true;
#else
constexpr bool process_view_leaves_out_faults = false;
#endif

inline bool process_view_fault_signal(int signal_number) {
    return signal_number == SIGBUS || signal_number == SIGFPE || signal_number == SIGSEGV;
}

inline std::string process_view(int argc, char** argv) {
    std::string view;
    for (int i = 0; i < argc; ++i) {
        view += "ARG " + escape_text(argv[i]) + "\n";
    }
    for (char** entry = environ; *entry != nullptr; ++entry) {
        view += "ENV " + escape_text(*entry) + "\n";
    }
    char folder[PATH_MAX];
    view += std::string("FOLDER ") + (getcwd(folder, sizeof folder) ? folder : "?") + "\n";
    sigset_t blocked;
    sigprocmask(SIG_SETMASK, nullptr, &blocked);
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        struct sigaction action;
        if (sigaction(signal_number, nullptr, &action) != 0 ||
            (process_view_leaves_out_faults && process_view_fault_signal(signal_number))) {
            continue;
        }
        view += "SIGNAL " + std::to_string(signal_number) + " " +
                (action.sa_handler == SIG_DFL   ? "default"
                 : action.sa_handler == SIG_IGN ? "ignored"
                                                : "caught") +
                (sigismember(&blocked, signal_number) ? " blocked" : "") + "\n";
    }
    stack_t stack;
    sigaltstack(nullptr, &stack);
    if (!process_view_leaves_out_faults) {
        view += std::string("ALTERNATE STACK ") + ((stack.ss_flags & SS_DISABLE) ? "none" : "set") +
                "\n";
    }
    std::map<int, std::string> descriptors;
    if (DIR* listing = opendir("/proc/self/fd")) {
        while (const dirent* item = readdir(listing)) {
            const int descriptor = atoi(item->d_name);
            if (item->d_name[0] == '.' || descriptor == dirfd(listing)) {
                continue;
            }
            char target[PATH_MAX] = {};
            const std::string link = "/proc/self/fd/" + std::string(item->d_name);
            const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
            std::string name = length > 0 ? std::string(target, static_cast<size_t>(length)) : "?";
            if (name.rfind("pipe:", 0) == 0) {
                name = "pipe";
            }
            const int flags = fcntl(descriptor, F_GETFD);
            descriptors[descriptor] = name + ((flags & FD_CLOEXEC) ? " close-on-exec" : "");
        }
        closedir(listing);
    }
    for (const auto& [descriptor, name] : descriptors) {
        view += "DESCRIPTOR " + std::to_string(descriptor) + " " + name + "\n";
    }
    view += "PENDING " + std::to_string(__fpending(stdout)) + " " +
            std::to_string(__fpending(stderr)) + "\n";
    return view;
}

// The program's main: the view into VIEW.TXT in its current folder, and a
// line on standard output. Returns 3, or 1 when the file cannot be written.
inline int process_view_main(int argc, char** argv) {
    const std::string view = process_view(argc, argv);
    FILE* file = fopen("VIEW.TXT", "wb");
    if (file == nullptr) {
        return 1;
    }
    const bool written = fwrite(view.data(), 1, view.size(), file) == view.size();
    if (fclose(file) != 0 || !written) {
        return 1;
    }
    fputs("VIEWED\r\n", stdout);
    return 3;
}
