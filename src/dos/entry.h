// The program's entry point, called by the platform's start-up code once the
// process is set up; it never returns. The program (src/setup/main.cpp) and
// each of the tests' own DOS programs define it.
#pragma once

[[noreturn]] void program_entry();
