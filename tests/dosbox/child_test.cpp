// What a program CERTMENU.COM starts finds in DOSBox: the child table
// (tests/cases/child_cases.h) in one DOSBox start.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <list>
#include <sstream>

#include "cases/child_cases.h"
#include "support/dosbox.h"
#include "support/temporary_folder.h"

namespace fs = std::filesystem;

namespace {

TEST(DosboxChild, FindsItsTailTheCursorAndItsParentsBlockAsTheTableSays) {
    REQUIRE_DOSBOX(false);
    const int kept = kept_paragraphs_from_map(std::string(CERTMENU_DOS_DIR) + "/CERTMENU.COM.map");
    ASSERT_GT(kept, 0) << "no __stack_start in CERTMENU.COM.map";
    std::ifstream program(fs::path(CERTMENU_DOS_DIR) / "RECORD.COM", std::ios::binary);
    std::stringstream recorder;
    recorder << program.rdbuf();
    ASSERT_FALSE(recorder.str().empty());

    const std::vector<ChildCase> rows = child_cases();
    std::list<TemporaryFolder> folders;
    std::vector<DosboxCase> cases;
    for (const ChildCase& row : rows) {
        cases.push_back(
            child_dos_case(row, folders.emplace_back("dosbox-child").path(), recorder.str()));
    }
    const DosboxRun run = run_dosbox(cases);
    ASSERT_FALSE(run.timed_out) << run.log;
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        expect_child_outcome(rows[i], run.cases[i], kept);
    }
}

}  // namespace
