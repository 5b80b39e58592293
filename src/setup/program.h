// The program's entry point, called by the platform's start-up code once the
// process is set up; it never returns.
#pragma once

[[noreturn]] void program_entry();
