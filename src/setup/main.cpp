#include "dos/entry.h"
#include "setup/menu.h"

void program_entry() {
    start_up();
    run_menu();
}
