// What a program CERTMENU.COM starts finds on a DOS under qemu: the child table
// (tests/cases/child_cases.h), all rows side by side.
#include <gtest/gtest.h>

#include "qemu/this_dos.h"
#include "support/dos_tables.h"

namespace {

TEST(QEMU_SUITE(Child), FindsItsTailTheCursorAndItsParentsBlockAsTheTableSays) {
    REQUIRE_THIS_DOS();
    const std::vector<ChildCase> rows = child_cases();
    CaseFolders folders;
    QemuOptions options;
    options.parallel_starts = static_cast<int>(rows.size());
    const QemuRun run = run_this_dos(child_dos_cases(rows, &folders), options);
    expect_child_table(rows, run.cases);
}

}  // namespace
