// The file operations in DOSBox, through the DOS test drivers: the search
// and mapping tables as the host tests run them, and the copy table.
#include <gtest/gtest.h>

#include "support/dos_tables.h"
#include "support/dosbox.h"
#include "support/runner_required.h"

namespace {

// On a FAT image, so that the hidden and the read-only file have real DOS
// attributes.
TEST(DosboxFiles, SearchTableAsOnTheHost) {
    REQUIRE_RUNNER(dosbox_missing(true));
    TemporaryFolder folder("dosbox-search");
    std::vector<SearchCase> rows;
    DosboxOptions options;
    options.image = true;
    const DosboxRun run = run_dosbox({search_dos_case(folder.path(), &rows)}, options);
    ASSERT_FALSE(run.timed_out) << run.log;
    ASSERT_EQ(run.cases.size(), 1u);
    expect_search_table(rows, run.cases[0], dosbox_platform);
}

TEST(DosboxFiles, MappingTableAsOnTheHost) {
    REQUIRE_RUNNER(dosbox_missing(false));
    TemporaryFolder folder("dosbox-mapping");
    const DosboxRun run = run_dosbox({mapping_dos_case(folder.path())});
    ASSERT_FALSE(run.timed_out) << run.log;
    ASSERT_EQ(run.cases.size(), 1u);
    expect_mapping_table(run.cases[0]);
}

// The copy table. DOSBox stores no date or time set with 5701h (the runner
// cannot show DOS dates either): the copies' bytes are checked here, their
// dates and times on FreeDOS.
TEST(DosboxFiles, CopyTable) {
    REQUIRE_RUNNER(dosbox_missing(false));
    const std::vector<CopyCase> rows = copy_cases();
    CaseFolders folders;
    const DosboxRun run = run_dosbox(copy_dos_cases(rows, &folders, dosbox_platform));
    ASSERT_FALSE(run.timed_out) << run.log;
    expect_copy_table(rows, run.cases, dosbox_platform);
}

}  // namespace
