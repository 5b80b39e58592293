// The stand-in command interpreter as a program of its own: drive Z:'s
// COMMAND.COM in the build tree.
#include "host/command/command_line.h"

int main(int argc, char** argv) {
    return run_stand_in(argc, argv);
}
