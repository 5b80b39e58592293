// The program's entry: start-up, then the menu.
#include "dos/entry.h"
#include "setup/menu.h"
#include "setup/start_up.h"

void program_entry() {
    start_up();
    run_menu();
}
