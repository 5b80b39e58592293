// Drive Z:'s built-in COMMAND.COM (built_in_interpreter.cpp): the host
// program itself stands in for the command interpreter when drive Z:'s
// folder holds no COMMAND.COM of its own (an installed or copied certmenu).
#pragma once

#include "host/dos/child_process.h"
#include "host/dos/dos_paths.h"

// The program load and execute starts for `target` when it names drive
// Z:'s COMMAND.COM and no such file is there; false otherwise.
bool host_built_in_program(const HostTarget& target, HostProgram* program);
