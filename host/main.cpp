// Placeholder until the host platform's start-up lands.
#include "setup/program.h"
int main() { program_entry(); }
