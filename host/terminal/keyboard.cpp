// The keys typed on the terminal (keyboard.h): standard input read byte by
// byte with a time limit, for the key decoder.
#include "host/terminal/keyboard.h"

#include <errno.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include "host/terminal/display.h"
#include "host/terminal/key_decoder.h"
#include "host/terminal/terminal_mode.h"

namespace {

constexpr int key_ctrl_c = 3;
// How often a wait looks at the display while nothing comes: a resize or a
// continue is followed at once anyway (they interrupt the wait), this only
// bounds the case where one comes just before the wait begins.
constexpr int idle_wake_ms = 250;

long now_ms() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

// The next byte of standard input within `wait_ms` (-1: without limit).
int read_byte(int wait_ms) {
    const long deadline = wait_ms >= 0 ? now_ms() + wait_ms : -1;
    for (;;) {
        display_refresh();
        int slice = idle_wake_ms;
        if (deadline >= 0) {
            const long remaining = deadline - now_ms();
            if (remaining <= 0) {
                return key_byte_timeout;
            }
            slice = remaining < slice ? static_cast<int>(remaining) : slice;
        }
        pollfd input{STDIN_FILENO, POLLIN, 0};
        const int ready = poll(&input, 1, slice);
        if (ready < 0 && errno != EINTR) {
            return key_byte_end;
        }
        if (ready <= 0) {
            continue;
        }
        unsigned char byte;
        const ssize_t got = read(STDIN_FILENO, &byte, 1);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (got <= 0) {
            return key_byte_end;
        }
        if (display_too_small() && byte != key_ctrl_c) {
            continue;  // the menu cannot be seen: the key is not taken
        }
        return byte;
    }
}

KeyDecoder decoder(read_byte);

}  // namespace

bool host_terminal_read_key(int* key) {
    terminal_enter_raw();
    return decoder.next(key);
}
