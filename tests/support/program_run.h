// Runs the whole program against the host platform in a child process, in a
// given folder with given keys, and brings back what a user would see.
#pragma once

#include <stdint.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "host/dos/controls.h"

struct RunOptions {
    // DOS environment entries; empty means PATH= (none) and
    // COMSPEC=Z:\COMMAND.COM.
    std::vector<std::string> environment;
    bool default_environment = true;
    uint32_t arena_paragraphs = 0;  // 0: the platform's default
    // When set, in place of arena_paragraphs: the program's block gets this
    // many paragraphs more than host_least_block_paragraphs (fewer when
    // negative).
    std::optional<int> block_spare;
    int timeout_seconds = 30;          // then the child is killed
    std::vector<PlannedFault> faults;  // planned in the child, before the program starts
    // The keys come through standard input, redirected from a pipe (a file
    // to DOS), in place of the keyboard.
    bool keys_redirected = false;
};

struct ProgramRun {
    int return_code = -1;                   // the process's exit code
    std::array<std::string, 25> screen;     // 80 bytes each, PC character set
    int cursor_row = 0, cursor_column = 0;  // from 0
    bool terminated = false;                // ended through terminate
    int bells = 0;                          // bell characters the screen received
    bool timed_out = false;                 // killed after the timeout
    // Calls of each HostCall kind the program made (index: the kind), when
    // it terminated.
    std::array<int, host_call_kinds> call_counts{};
};

// Runs the program (host_check_program_block, then program_entry) in a
// forked child with `folder` as the current directory and `keys` as the
// keyboard. Faults planned with host_fail_call before the call apply in the
// child.
ProgramRun run_program(const std::string& folder, const std::string& keys,
                       const RunOptions& options = {});
