// The terminal front end (terminal.h): the display, the keyboard, the
// terminal's mode around a child, and the end of a run.
#include "host/terminal/terminal.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include "host/dos/controls.h"
#include "host/terminal/display.h"
#include "host/terminal/keyboard.h"
#include "host/terminal/screen_text.h"
#include "host/terminal/signals.h"
#include "host/terminal/terminal_mode.h"

namespace {

// Where the last screen goes as text at the end (-1: nowhere).
int text_fd = -1;
// The display is on the terminal of standard input, standard output being
// no terminal.
bool display_beside_output = false;
volatile sig_atomic_t text_written = false;
bool raw_before_child = false;

// The end of the run, however it comes; async-signal-safe.
void finish() {
    host_remove_unfinished_files();
    if (display_beside_output && text_fd >= 0) {
        // The text that standard output gets may follow on this terminal
        // (`certmenu | tee log`): it starts on a clear one.
        display_wipe();
    }
    host_terminal_restore();
    if (text_fd >= 0 && !text_written) {
        text_written = true;
        write_screen_text(text_fd);
    }
}

void run_ends() {
    display_refresh();
    finish();
}

// A child gets the terminal as it was before the menu (line mode, echo,
// Ctrl-C a signal); the menu's keyboard comes back after it, and the whole
// screen, since the terminal showed what was typed meanwhile.
void child_starts() {
    display_refresh();
    raw_before_child = terminal_leave_raw();
}

void child_ends() {
    if (raw_before_child) {
        terminal_resume_raw();
        raw_before_child = false;
    }
    display_repaint();
    display_refresh();
}

constexpr HostFrontEnd front_end = {display_changed, display_refresh, host_terminal_read_key,
                                    run_ends,        child_starts,    child_ends};

}  // namespace

void host_set_terminal_front_end() {
    int display_fd = -1;
    if (isatty(STDOUT_FILENO)) {
        display_fd = STDOUT_FILENO;
    } else {
        text_fd = STDOUT_FILENO;
        if (isatty(STDIN_FILENO)) {
            const char* name = ttyname(STDIN_FILENO);
            display_fd = name == nullptr ? -1 : open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
            display_beside_output = display_fd >= 0;
        }
    }
    if (display_fd >= 0) {
        host_terminal_set_output(display_fd);
    }
    host_set_terminal_display(display_fd >= 0);
}

void host_set_terminal_display(bool on) {
    static bool at_exit_set = false;
    if (!at_exit_set) {
        at_exit_set = true;
        atexit(finish);
    }
    install_terminal_signals(finish);
    host_set_front_end(&front_end);
    if (on) {
        display_start();
        display_refresh();
    }
}

void host_terminal_set_output(int fd) {
    display_set_output(fd);
}

void host_terminal_restore() {
    display_leave(true);
    terminal_leave_raw();
}
