// RENAME and REN of the stand-in interpreter.
#pragma once

#include <string>
#include <vector>

// Renames the file `arguments[0]` names to `arguments[1]`, as DOS's REN
// does; writes DOS's message when it cannot. Returns the return code.
int run_rename(const std::vector<std::string>& arguments);
