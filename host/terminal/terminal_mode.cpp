// The terminal's raw mode and the mode it had before (terminal_mode.h).
#include "host/terminal/terminal_mode.h"

#include <termios.h>
#include <unistd.h>

namespace {

bool mode_kept = false;
termios saved_mode;
termios raw_mode;
volatile bool raw_active = false;

}  // namespace

void terminal_enter_raw() {
    if (raw_active || !isatty(STDIN_FILENO)) {
        return;
    }
    if (!mode_kept) {
        if (tcgetattr(STDIN_FILENO, &saved_mode) != 0) {
            return;
        }
        raw_mode = saved_mode;
        raw_mode.c_iflag &= ~(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
        // The signal keys stay on for the stop key alone (Ctrl-Z stops the
        // run as it stops any program); Ctrl-C and Ctrl-\ come as keys, for
        // DOS's line input.
        raw_mode.c_lflag &= ~(ICANON | ECHO | IEXTEN);
        raw_mode.c_cc[VINTR] = _POSIX_VDISABLE;
        raw_mode.c_cc[VQUIT] = _POSIX_VDISABLE;
        raw_mode.c_cc[VMIN] = 1;
        raw_mode.c_cc[VTIME] = 0;
        mode_kept = true;
    }
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw_mode) == 0) {
        raw_active = true;
    }
}

bool terminal_leave_raw() {
    if (!raw_active) {
        return false;
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
    raw_active = false;
    return true;
}

void terminal_resume_raw() {
    if (mode_kept && tcsetattr(STDIN_FILENO, TCSANOW, &raw_mode) == 0) {
        raw_active = true;
    }
}

void terminal_reassert_raw() {
    if (raw_active) {
        tcsetattr(STDIN_FILENO, TCSANOW, &raw_mode);
    }
}
