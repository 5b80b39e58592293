// Entry 1: the expanded certification. The active template goes, and the
// condition file is put under its active name.
#include "dos/dos.h"
#include "files/search.h"
#include "setup/ending.h"
#include "setup/file_checks.h"
#include "setup/flows.h"
#include "setup/rename_request.h"
#include "setup/screen_lines.h"

namespace {

constexpr char parked_name[] = "kepCERT.BAK";
constexpr char active_name[] = "kepCERT.DAT";
constexpr char active_template[] = "EXHIBIT.TPL";

// Deletes every match of the active template; false when DOS refused a
// deletion. Files inside a directory of that name are not the template and
// stay.
bool remove_active_template() {
    bool removed = true;
    if (!find_first_file(active_template)) {
        return removed;
    }
    do {
        if (!search_state.from_directory_retry &&
            dos_delete_file(search_state.result_path).failed) {
            removed = false;
        }
    } while (find_next_file());
    return removed;
}

constexpr ScreenLine ready_lines[] = {
    {"10", "THE EXPANDED CERTIFICATION FORM IS READY TO PRINT."},
    {"11", "BE SURE THAT THE 10TH CERTIFICATION CONTAINS NO MORE THAN"},
    {"12", "5 LINES ELSE THE ALTERNATE CERTIFICATION WILL PRINT IMPROPERLY."},
};

}  // namespace

void setup_expanded_form() {
    guard_flow();
    if (!file_present(parked_name) && !file_present("kepcert.dat")) {
        abort_reload("RELOAD MASTER DISK CONTAINING THE kepCERT.BAK FILE.");
    }
    // A template that stays (read-only, or hidden or system, which the
    // removal does not touch: the report program still opens it by name)
    // ends the run before the rename, so the directory is left arranged as
    // it was.
    if (!remove_active_template() || file_of_any_attributes_present(active_template)) {
        abort_setup("THE ACTIVE TEMPLATE EXHIBIT.TPL COULD NOT BE REMOVED.");
    }
    if (!file_present(active_name)) {
        request_rename("RENAME", parked_name, active_name);
    }
    // The ready message only when the directory really is arranged.
    if (!file_present(active_name)) {
        abort_setup("THE CONDITION FILE kepCERT.DAT COULD NOT BE ACTIVATED.");
    }
    show_lines(ready_lines, sizeof ready_lines / sizeof ready_lines[0]);
    finish();
}
