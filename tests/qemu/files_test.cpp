// The file operations on a DOS under qemu, through the DOS test drivers: the search
// and mapping tables as the host and DOSBox run them, and the copy table,
// each copy with its source's DOS date and time exactly.
#include <gtest/gtest.h>

#include <algorithm>

#include "qemu/this_dos.h"
#include "support/dos_tables.h"

namespace {

// Runs the cases, each of which must end (else its screen shows why).
std::vector<DosCaseResult> run_cases(const std::vector<DosCase>& cases) {
    QemuOptions options;
    options.parallel_starts = std::min<int>(4, static_cast<int>(cases.size()));
    const QemuRun run = run_this_dos(cases, options);
    for (const DosCaseResult& result : run.cases) {
        expect_completed(result, run.log);
    }
    return run.cases;
}

// On the disk image, so the hidden and the read-only file have their
// attributes. DOS refuses a wildcard in a path's directory part, as the
// host does (DOSBox departs).
TEST(QEMU_SUITE(Files), SearchTable) {
    REQUIRE_THIS_DOS();
    TemporaryFolder folder("qemu-search");
    std::vector<SearchCase> rows;
    DosCase search = search_dos_case(folder.path(), &rows);
    // The row "C:" lists the root of C:, which in DOSBox holds the runner's
    // batch C:\RUN.BAT alone; here it gets one for the search.
    search.commands.insert(search.commands.begin(), "ECHO @ECHO OFF>C:\\RUN.BAT");
    search.commands.push_back("DEL C:\\RUN.BAT");
    expect_search_table(rows, run_cases({search}).at(0), this_platform);
}

TEST(QEMU_SUITE(Files), MappingTable) {
    REQUIRE_THIS_DOS();
    TemporaryFolder folder("qemu-mapping");
    expect_mapping_table(run_cases({mapping_dos_case(folder.path())}).at(0));
}

// The DOS stores the date and time that 5701h sets: each
// copy has its source's, to the second.
TEST(QEMU_SUITE(Files), CopyTableWithTheSourcesDateAndTime) {
    REQUIRE_THIS_DOS();
    const std::vector<CopyCase> rows = copy_cases();
    CaseFolders folders;
    const std::vector<DosCaseResult> results =
        run_cases(copy_dos_cases(rows, &folders, this_platform));
    expect_copy_table(rows, results, this_platform);
}

}  // namespace
