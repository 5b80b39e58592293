// What a program CERTMENU.COM starts finds on FreeDOS: the child table
// (tests/cases/child_cases.h), all rows side by side.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <list>
#include <sstream>

#include "cases/child_cases.h"
#include "support/freedos.h"
#include "support/temporary_folder.h"

namespace fs = std::filesystem;

namespace {

TEST(FreedosChild, FindsItsTailTheCursorAndItsParentsBlockAsTheTableSays) {
    REQUIRE_FREEDOS();
    const int kept = kept_paragraphs_from_map(std::string(CERTMENU_DOS_DIR) + "/CERTMENU.COM.map");
    ASSERT_GT(kept, 0) << "no __stack_start in CERTMENU.COM.map";
    std::ifstream program(fs::path(CERTMENU_DOS_DIR) / "RECORD.COM", std::ios::binary);
    std::stringstream recorder;
    recorder << program.rdbuf();
    ASSERT_FALSE(recorder.str().empty());

    const std::vector<ChildCase> rows = child_cases();
    std::list<TemporaryFolder> folders;
    std::vector<DosCase> cases;
    for (const ChildCase& row : rows) {
        cases.push_back(
            child_dos_case(row, folders.emplace_back("freedos-child").path(), recorder.str()));
    }
    FreedosOptions options;
    options.parallel_starts = static_cast<int>(rows.size());
    const FreedosRun run = run_freedos(cases, options);
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        expect_child_outcome(rows[i], run.cases[i], kept);
    }
}

}  // namespace
