// Entries 2 and 3: an alternate certification. The condition file is parked
// and the chosen template is copied over the active template.
#include "dos/dos.h"
#include "files/copy.h"
#include "files/mapping.h"
#include "files/search.h"
#include "setup/ending.h"
#include "setup/file_checks.h"
#include "setup/flows.h"
#include "setup/rename_request.h"
#include "setup/screen_lines.h"

namespace {

// Copies the template's match that the search in progress holds, and every
// further one, onto the active template. Completed only when none failed.
bool copy_template() {
    do {
        const char* destination = map_destination_name("exhibit.tpl", search_state.result_path);
        if (destination == nullptr ||
            !copy_file(search_state.result_path, destination, CopyMode::Always)) {
            return false;
        }
    } while (find_next_file());
    return true;
}

}  // namespace

void setup_alternate_form(const char* template_name, const char* line1, const char* line2) {
    guard_flow();
    // Parking that fails (both names present, say) is passed over: the
    // condition file's content survives under one of its names either way.
    if (file_present("kepcert.dat")) {
        request_rename("rename", "kepcert.dat", "kepcert.bak");
    }
    // The template check's search found a file, not a folder's files: the
    // copy goes on from it, without searching again.
    if (!file_present(template_name)) {
        abort_reload("RELOAD MASTER DISK CONTAINING THE EXHIBIT FILES.");
    }
    if (!copy_template()) {
        abort_setup("THE TEMPLATE COULD NOT BE COPIED TO EXHIBIT.TPL.");
    }
    const ScreenLine ready_lines[] = {{"10", line1}, {"11", line2}};
    show_lines(ready_lines, 2);
    finish();
}
