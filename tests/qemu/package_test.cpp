// The DOS package as a user installs it: CERTMENU.ZIP, made by the script
// make dist uses (packaging/dos_zip.sh), unzipped with its folders onto C:
// beside a copy of the sample master directory; CERTMENU started from PATH
// (the zip's BIN folder) in the master directory reaches its ready message.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "qemu/this_dos.h"
#include "support/runner_tools.h"
#include "support/screen_texts.h"
#include "support/temporary_folder.h"
#include "support/tool_process.h"

namespace fs = std::filesystem;

namespace {

// Where entry 2's ready message stands: rows 10 and 11, column 5, counted
// from 1.
constexpr int ready_row = 9;
constexpr size_t ready_column = 4;

// Why the zip cannot be made and unpacked here ("" when it can).
std::string zip_tools_missing() {
    for (const char* tool : {"zip", "unzip", "iconv"}) {
        if (find_tool(tool).empty()) {
            return std::string(tool) + " is missing (install zip and unzip)";
        }
    }
    return "";
}

TEST(QEMU_SUITE(Package), ZipProgramRunsFromPathInTheMasterDirectory) {
    REQUIRE_THIS_DOS();
    REQUIRE_RUNNER(zip_tools_missing());
    const TemporaryFolder made("qemu-zip");
    const fs::path log = fs::path(made.path()) / "log";
    ASSERT_EQ(run_tool({CERTMENU_SOURCE_DIR "/packaging/dos_zip.sh",
                        CERTMENU_DOS_DIR "/CERTMENU.COM", "0.0.0", "2027-01-01", made.path()},
                       log),
              0)
        << read_file(log);
    const TemporaryFolder drive("qemu-zip-case");
    ASSERT_EQ(run_tool({"unzip", "-q", made.path() + "/CERTMENU.ZIP", "-d", drive.path()}, log), 0)
        << read_file(log);
    copy_upper(CERTMENU_SOURCE_DIR "/examples/master", fs::path(drive.path()) / "MASTER");

    const QemuRun run = run_this_dos(
        {{drive.path(), "2\r", {"PATH=$HERE\\BIN"}, {"CD MASTER", "CERTMENU < $KEYS"}, {}}});
    ASSERT_FALSE(run.timed_out) << run.log;
    const DosCaseResult& result = run.cases[0];
    ASSERT_TRUE(result.completed) << run.log;
    EXPECT_EQ(result.return_code, 0);
    for (int line = 0; line < 2; ++line) {
        const std::string& row = result.screen[ready_row + line];
        EXPECT_EQ(row.find(expected_ready_lines[1][line]), ready_column) << row;
    }
    EXPECT_EQ(result.files.count("MASTER/KEPCERT.DAT"), 0u);
    EXPECT_EQ(result.files.count("MASTER/KEPCERT.BAK"), 1u);
    EXPECT_EQ(result.files.at("MASTER/EXHIBIT.TPL"),
              read_file(CERTMENU_SOURCE_DIR "/examples/master/exhibit.1"));
}

}  // namespace
