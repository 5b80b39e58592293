// What a program CERTMENU.COM starts finds in DOSBox: the child table
// (tests/cases/child_cases.h) in one DOSBox start.
#include <gtest/gtest.h>

#include "support/dos_tables.h"
#include "support/dosbox.h"
#include "support/runner_required.h"

namespace {

TEST(DosboxChild, FindsItsTailTheCursorAndItsParentsBlockAsTheTableSays) {
    REQUIRE_RUNNER(dosbox_missing(false));
    const std::vector<ChildCase> rows = child_cases();
    CaseFolders folders;
    const DosboxRun run = run_dosbox(child_dos_cases(rows, &folders));
    ASSERT_FALSE(run.timed_out) << run.log;
    expect_child_table(rows, run.cases);
}

}  // namespace
