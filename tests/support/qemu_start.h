// One qemu start of the qemu runner: its disks made, qemu run headless
// while the serial line reports each case's start, the case that reaches
// its time limit stopped, and the results read back from C:.
#pragma once

#include <stddef.h>

#include <string>
#include <vector>

#include "support/dos_case.h"
#include "support/qemu_dos.h"

struct StartOutcome {
    std::vector<DosCaseResult> results;  // one for each case given
    size_t finished = 0;                 // cases run to their end
    bool stopped = false;                // a case (the next one) was stopped
    bool booted = false;                 // the batch reached its first case
    std::string log;                     // qemu's and the disk tools' output
};

// qemu-system-i386's path, else qemu-system-x86_64's ("" when neither).
std::string qemu_tool();

// Runs cases (numbered `numbers` in the whole batch) in one qemu start, in
// a temporary folder of its own, removed at the end unless the DOS's keep
// variable is set.
StartOutcome run_qemu_start(const QemuDos& dos, const std::vector<DosCase>& cases,
                            const std::vector<size_t>& numbers, const QemuOptions& options);
