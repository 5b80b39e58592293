// run_command on a DOS under qemu: every row of the launch table
// (tests/cases/launch_cases.h) through the RUNDRV driver, the DOS recording
// program put in where the row says and its COMMAND.COM as COMSPEC, side by side
// over several qemu starts.
#include <gtest/gtest.h>

#include "qemu/this_dos.h"
#include "support/dos_tables.h"

namespace {

TEST(QEMU_SUITE(Launch), EveryLaunchCase) {
    REQUIRE_THIS_DOS();
    const std::vector<LaunchCase> rows = launch_cases(this_platform.launch);
    CaseFolders folders;
    QemuOptions options;
    options.case_timeout_seconds = 30;
    options.parallel_starts = 4;
    const QemuRun run = run_this_dos(launch_dos_cases(rows, &folders), options);
    expect_launch_table(rows, run.cases, run.log);
}

}  // namespace
