// Runs the whole program against the host platform in a child process, in a
// given folder with given keys, and brings back what a user would see.
#pragma once

#include <stdint.h>

#include <array>
#include <string>
#include <vector>

struct RunOptions {
    // DOS environment entries; empty means PATH= (none) and
    // COMSPEC=Z:\COMMAND.COM.
    std::vector<std::string> environment;
    bool default_environment = true;
    uint32_t arena_paragraphs = 0;  // 0: the platform's default
};

struct ProgramRun {
    int return_code = -1;                   // the process's exit code
    std::array<std::string, 25> screen;     // 80 bytes each, PC character set
    int cursor_row = 0, cursor_column = 0;  // from 0
    bool terminated = false;                // ended through terminate
};

// Runs program_entry() in a forked child with `folder` as the current
// directory and `keys` as the keyboard.
ProgramRun run_program(const std::string& folder, const std::string& keys,
                       const RunOptions& options = {});
