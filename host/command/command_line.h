// The stand-in command interpreter's command line (command_line.cpp), for
// its own program (main.cpp) and for the host program, which carries it as
// drive Z:'s built-in COMMAND.COM.
#pragma once

// Runs the interpreter on the arguments the platform passed (or on words
// typed on a host shell's command line). Returns the return code.
int run_stand_in(int argc, char** argv);
