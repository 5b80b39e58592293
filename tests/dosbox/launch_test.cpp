// run_command in DOSBox: every row of the launch table
// (tests/cases/launch_cases.h) through the RUNDRV driver, the DOS recording
// program put in where the row says and DOSBox's own interpreter as
// COMSPEC. All rows share one DOSBox start.
#include <gtest/gtest.h>

#include "support/dos_tables.h"
#include "support/dosbox.h"
#include "support/runner_required.h"

namespace {

TEST(LaunchInDosbox, EveryLaunchCase) {
    REQUIRE_RUNNER(dosbox_missing(false));
    const std::vector<LaunchCase> rows = launch_cases(dosbox_platform.launch);
    CaseFolders folders;
    const DosboxRun run = run_dosbox(launch_dos_cases(rows, &folders));
    ASSERT_FALSE(run.timed_out) << run.log;
    expect_launch_table(rows, run.cases, run.log);
}

}  // namespace
