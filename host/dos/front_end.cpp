// The front end the host DOS shows its screen on and reads typed keys from
// (host_set_front_end), called through front_end.h.
#include "host/dos/front_end.h"

#include <unistd.h>

#include "host/dos/controls.h"

namespace {

// Passes the host DOS's screen, key and run events to a replaceable set of callbacks. Each call
// checks both the set and its own callback, so a front end may leave out parts.
const HostFrontEnd* front_end = nullptr;

}  // namespace

void host_set_front_end(const HostFrontEnd* chosen) {
    // The pointer is kept, not a copy, so the callbacks must outlive their use here.
    front_end = chosen;
}

void host_front_end_changed() {
    if (front_end != nullptr && front_end->screen_changed != nullptr) {
        front_end->screen_changed();
    }
}

void host_front_end_refresh() {
    if (front_end != nullptr && front_end->screen_refresh != nullptr) {
        front_end->screen_refresh();
    }
}

bool host_front_end_reads_keys() {
    return front_end != nullptr && front_end->read_key != nullptr && isatty(STDIN_FILENO);
}

bool host_front_end_read_key(int* key) {
    // The test comes first, so read_key is not called when it is null or standard input is
    // redirected.
    return host_front_end_reads_keys() && front_end->read_key(key);
}

void host_front_end_run_ends() {
    if (front_end != nullptr && front_end->run_ends != nullptr) {
        front_end->run_ends();
    }
}

void host_front_end_child_starts() {
    if (front_end != nullptr && front_end->child_starts != nullptr) {
        front_end->child_starts();
    }
}

void host_front_end_child_ends() {
    if (front_end != nullptr && front_end->child_ends != nullptr) {
        front_end->child_ends();
    }
}
