// The keys typed on the terminal, read in raw mode for the host DOS's line
// input: the sequences of cursor and function keys are dropped as a whole.
#include "keyboard.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include "host/dos/controls.h"

namespace {

constexpr int key_escape = 27;
// How long the rest of a terminal's key sequence may take after its ESC.
constexpr int sequence_wait_ms = 30;

int pushed_back = -1;

bool read_byte(int* byte) {
    if (pushed_back >= 0) {
        *byte = pushed_back;
        pushed_back = -1;
        return true;
    }
    for (;;) {
        unsigned char c;
        const ssize_t got = read(STDIN_FILENO, &c, 1);
        if (got == 1) {
            *byte = c;
            return true;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        return false;
    }
}

bool input_waiting(int wait_ms) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    return poll(&input, 1, wait_ms) == 1;
}

// The sequence a terminal sends for a cursor or function key has no meaning
// for DOS's line input: it is dropped as a whole.
void skip_key_sequence(int introducer) {
    int byte;
    if (introducer == 'O') {
        read_byte(&byte);
        return;
    }
    while (read_byte(&byte) && !(byte >= 0x40 && byte <= 0x7E)) {
    }
}

}  // namespace

bool host_terminal_read_key(int* key) {
    host_terminal_enter_raw();
    if (!read_byte(key)) {
        return false;
    }
    if (*key == key_escape && input_waiting(sequence_wait_ms)) {
        int introducer;
        if (read_byte(&introducer)) {
            if (introducer == '[' || introducer == 'O') {
                skip_key_sequence(introducer);
                *key = host_key_ignored;
                return true;
            }
            pushed_back = introducer;
        }
    }
    return true;
}
