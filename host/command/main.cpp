// The stand-in command interpreter as a program of its own: drive Z:'s
// COMMAND.COM in the build tree.
#include "host/command/command_line.h"
#include "host/dos_names/folder_view.h"

int main(int argc, char** argv) {
    const int status = run_stand_in(argc, argv);
    folder_view_end_run();  // no wait for the watches at the end (folder_view.h)
    return status;
}
