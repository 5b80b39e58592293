// The terminal front end's signal handlers (signals.h).
#include "host/terminal/signals.h"

#include <errno.h>
#include <signal.h>

#include <initializer_list>

#include "host/terminal/display.h"
#include "host/terminal/terminal_mode.h"

namespace {

void (*end_action)() = nullptr;
bool installed = false;

bool ignored_at_start(int signal_number) {
    struct sigaction current {};
    return sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

void install(int signal_number, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
}

void end_on_signal(int signal_number) {
    end_action();
    // The handler was reset on entry: once this handler returns, the signal
    // ends the process as it would have without us.
    raise(signal_number);
}

void stop_on_signal(int) {
    const int saved_errno = errno;
    display_leave(false);
    const bool raw = terminal_leave_raw();
    install(SIGTSTP, SIG_DFL, 0);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    raise(SIGTSTP);  // stopped here until SIGCONT
    install(SIGTSTP, stop_on_signal, SA_RESTART);
    if (raw) {
        terminal_resume_raw();
    }
    display_repaint();
    errno = saved_errno;
}

// Also after a stop that could not be caught (SIGSTOP), where the shell
// may have set its own mode on the terminal meanwhile.
void continue_on_signal(int) {
    const int saved_errno = errno;
    terminal_reassert_raw();
    display_repaint();
    errno = saved_errno;
}

void resize_on_signal(int) {
    display_size_changed();
}

}  // namespace

void install_terminal_signals(void (*at_end)()) {
    if (installed) {
        return;
    }
    installed = true;
    end_action = at_end;
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        if (!ignored_at_start(signal_number)) {
            install(signal_number, end_on_signal, SA_RESETHAND);
        }
    }
    if (!ignored_at_start(SIGTSTP)) {
        install(SIGTSTP, stop_on_signal, SA_RESTART);
    }
    install(SIGCONT, continue_on_signal, SA_RESTART);
    install(SIGWINCH, resize_on_signal, SA_RESTART);
}
