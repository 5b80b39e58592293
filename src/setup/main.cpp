// Placeholder until the menu lands.
#include "setup/program.h"
#include "dos/dos.h"
void program_entry() { dos_terminate(0); }
