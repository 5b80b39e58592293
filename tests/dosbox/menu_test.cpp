// The menu's screens under DOS (CERTMENU.COM in DOSBox) against the host
// platform, cell for cell, for the same keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "support/dosbox.h"
#include "support/program_run.h"
#include "support/runner_required.h"
#include "support/runner_tools.h"
#include "support/temporary_folder.h"
#include "support/test_text.h"

namespace fs = std::filesystem;

namespace {

// One row drives both platforms: the same keys go to DOSBox and to the host program, and the name
// only labels a failure.
struct MenuCase {
    const char* name;
    std::string keys;
};

// Every row ends with 0 and Enter, which ends the program; keys that ran out earlier would leave
// DOSBox waiting until its time limit. The last row sends 127 + 3 = 130 characters.
const MenuCase menu_cases[] = {
    {"an invalid entry, then 0", "5\r0\r"},
    {"entry 0 alone", "0\r"},
    {"a line of 127 characters, then 0", std::string(127, 'x') + "\r0\r"},
};

// Keys are upper-cased because the DOS results list files that way: a host file "a.txt" is stored
// as "A.TXT". Subfolders are not descended into.
std::map<std::string, std::string> upper_case_names(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = upper_case(entry.path().filename().string());
        files[name] = read_file(entry.path());
    }
    return files;
}

TEST(DosboxMenu, ScreensMatchTheHostPlatformAndEndWithCodeZero) {
    REQUIRE_RUNNER(dosbox_missing(false));
    TemporaryFolder master;
    fs::copy(fs::path(CERTMENU_SOURCE_DIR) / "examples/master", master.path());
    // Taken before any run, so it can show that these keys leave the folder's files unchanged.
    const auto original_files = upper_case_names(master.path());

    std::vector<DosboxCase> cases;
    for (const MenuCase& menu_case : menu_cases) {
        // Cases are added in table order, so index i below picks the same row in menu_cases and
        // dos.cases.
        cases.push_back({master.path(), menu_case.keys, {}, {}, {}});
    }
    const DosboxRun dos = run_dosbox(cases);
    ASSERT_FALSE(dos.timed_out) << dos.log;

    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(menu_cases[i].name);
        const DosboxCaseResult& under_dos = dos.cases[i];
        ASSERT_TRUE(under_dos.completed);
        EXPECT_EQ(under_dos.return_code, 0);
        EXPECT_EQ(under_dos.files, original_files);

        // A fresh copy for each row keeps one host run's changes out of the next.
        TemporaryFolder host_folder;
        fs::copy(master.path(), host_folder.path());
        const ProgramRun host = run_program(host_folder.path(), menu_cases[i].keys);
        ASSERT_TRUE(host.terminated);
        EXPECT_EQ(host.return_code, 0);
        for (int row = 0; row < 25; ++row) {
            EXPECT_EQ(under_dos.screen[row], host.screen[row]) << "row " << row;
        }
        EXPECT_EQ(under_dos.cursor_row, host.cursor_row);
        EXPECT_EQ(under_dos.cursor_column, host.cursor_column);
    }
}

}  // namespace
