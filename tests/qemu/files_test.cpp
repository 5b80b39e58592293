// The file operations on a DOS under qemu, through the DOS test drivers: the search
// and mapping tables as the host and DOSBox run them, and the copy table,
// each copy with its source's DOS date and time exactly; and entry 2's copy
// onto a disk that fills.
#include <gtest/gtest.h>

#include <algorithm>

#include "qemu/this_dos.h"
#include "support/dos_tables.h"
#include "support/runner_tools.h"
#include "support/screen_texts.h"

namespace fs = std::filesystem;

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

// Entry 2 on a master disk (B:, a 1.44 MB floppy of 2,847 clusters of 512
// bytes) with room for part of the template: DOS stores what fits and
// reports the bytes it stored, without an error. The first write, or the
// second, comes short: the copy fails, and no cut-off EXHIBIT.TPL stays.
TEST(QEMU_SUITE(Files), CopyOntoAFullDiskLeavesNoCutOffTemplate) {
    REQUIRE_THIS_DOS();
    constexpr size_t cluster_bytes = 512;
    constexpr size_t disk_clusters = 2847;
    constexpr size_t template_bytes = 300000;  // 586 clusters
    constexpr size_t template_clusters = (template_bytes + cluster_bytes - 1) / cluster_bytes;
    // Free clusters before the copy: less than one copy buffer (65,520
    // bytes), and between one and two.
    for (const size_t free_clusters : {10, 195}) {
        SCOPED_TRACE(std::to_string(free_clusters) + " clusters free");
        TemporaryFolder master("qemu-full-disk");
        const fs::path folder = master.path();
        write_file(folder / "KEPCERT.BAK", "additional limiting condition\r\n");
        write_file(folder / "EXHIBIT.1", std::string(template_bytes, 't'));
        write_file(
            folder / "FILLER.BIN",
            std::string((disk_clusters - 1 - template_clusters - free_clusters) * cluster_bytes,
                        'f'));
        DosCase test_case;
        test_case.keys = "2\r";
        test_case.commands = {"B:", "C:\\BIN\\CERTMENU < $KEYS",
                              "C:", "$BIN\\LISTDIR B:\\*.* $OUT\\B.TXT"};
        QemuOptions options;
        options.floppy_folder = master.path();
        const QemuRun run = run_this_dos({test_case}, options);
        const DosCaseResult& result = run.cases[0];
        ASSERT_TRUE(result.completed && !result.timed_out) << run.log << numbered_rows(result);
        EXPECT_EQ(result.screen[9].substr(9).rfind(expected_not_copied, 0), 0u)
            << numbered_rows(result);
        // LISTDIR's lines: each name and its attributes.
        const std::string& listing = result.outputs.at("B.TXT");
        EXPECT_EQ(listing.find("EXHIBIT.TPL"), std::string::npos) << listing;
        EXPECT_NE(listing.find("EXHIBIT.1 20"), std::string::npos) << listing;
    }
}

}  // namespace
