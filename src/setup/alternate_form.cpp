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

// Copies every match of the template onto the active template. Completed
// only when at least one copy was made and none failed.
bool copy_template(const char* template_name) {
    bool copied = false;
    if (!find_first_file(template_name)) {
        return false;
    }
    do {
        if (search_state.from_directory_retry) {
            continue;
        }
        const char* destination = map_destination_name("exhibit.tpl", search_state.result_path);
        if (destination == nullptr ||
            !copy_file(search_state.result_path, destination, CopyMode::Always)) {
            return false;
        }
        copied = true;
    } while (find_next_file());
    return copied;
}

}  // namespace

void setup_alternate_form(const char* template_name, const char* line1, const char* line2) {
    guard_flow();
    // Parking that fails (both names present, say) is passed over: the
    // condition file's content survives under one of its names either way.
    if (file_present("kepcert.dat")) {
        request_rename("rename", "kepcert.dat", "kepcert.bak");
    }
    if (!file_present(template_name)) {
        abort_reload("RELOAD MASTER DISK CONTAINING THE EXHIBIT FILES.");
    }
    if (!copy_template(template_name)) {
        abort_setup("THE TEMPLATE COULD NOT BE COPIED TO EXHIBIT.TPL.");
    }
    const ScreenLine ready_lines[] = {{"10", line1}, {"11", line2}};
    show_lines(ready_lines, 2);
    finish();
}
