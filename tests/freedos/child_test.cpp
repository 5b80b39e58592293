// What a program CERTMENU.COM starts finds on FreeDOS: the child table
// (tests/cases/child_cases.h), all rows side by side.
#include <gtest/gtest.h>

#include "support/dos_tables.h"
#include "support/freedos.h"

namespace {

TEST(FreedosChild, FindsItsTailTheCursorAndItsParentsBlockAsTheTableSays) {
    REQUIRE_FREEDOS();
    const std::vector<ChildCase> rows = child_cases();
    CaseFolders folders;
    FreedosOptions options;
    options.parallel_starts = static_cast<int>(rows.size());
    const FreedosRun run = run_freedos(child_dos_cases(rows, &folders), options);
    expect_child_table(rows, run.cases);
}

}  // namespace
