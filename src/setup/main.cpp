#include "setup/menu.h"
#include "setup/program.h"

void program_entry() {
    start_up();
    run_menu();
}
