// run_command on FreeDOS: every row of the launch table
// (tests/cases/launch_cases.h) through the RUNDRV driver, the DOS recording
// program put in where the row says and FreeCOM as COMSPEC, side by side
// over several qemu starts.
#include <gtest/gtest.h>

#include "support/dos_tables.h"
#include "support/freedos.h"

namespace {

TEST(FreedosLaunch, EveryLaunchCase) {
    REQUIRE_FREEDOS();
    const std::vector<LaunchCase> rows = launch_cases(freedos_platform.launch);
    CaseFolders folders;
    FreedosOptions options;
    options.case_timeout_seconds = 30;
    options.parallel_starts = 4;
    const FreedosRun run = run_freedos(launch_dos_cases(rows, &folders), options);
    expect_launch_table(rows, run.cases, run.log);
}

}  // namespace
