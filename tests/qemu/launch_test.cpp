// run_command on a DOS under qemu: every row of the launch table
// (tests/cases/launch_cases.h) through the RUNDRV driver, the DOS recording
// program put in where the row says and its COMMAND.COM as COMSPEC, side by side
// over several qemu starts; and the return code word a child leaves.
#include <gtest/gtest.h>

#include "qemu/this_dos.h"
#include "support/dos_tables.h"
#include "support/runner_tools.h"
#include "support/temporary_folder.h"

namespace fs = std::filesystem;

namespace {

TEST(QEMU_SUITE(Launch), EveryLaunchCase) {
    REQUIRE_THIS_DOS();
    const std::vector<LaunchCase> rows = launch_cases(this_platform.launch);
    CaseFolders folders;
    QemuOptions options;
    options.case_timeout_seconds = 30;
    options.parallel_starts = 4;
    const QemuRun run = run_this_dos(launch_dos_cases(rows, &folders), options);
    expect_launch_table(rows, run.cases, run.log);
}
// The return code word keeps the child's termination type in its high byte:
// 3 for a child that stays resident (31h), 0 for one that ends (4Ch).
TEST(QEMU_SUITE(Launch), ReturnCodeWordKeepsTheTerminationType) {
    REQUIRE_THIS_DOS();
    TemporaryFolder folder("qemu-termination");
    const fs::path root = folder.path();
    // mov ax, 3107h; mov dx, 10h (the PSP alone); int 21h
    write_file(root / "STAY.COM", {'\xB8', '\x07', '\x31', '\xBA', '\x10', '\x00', '\xCD', '\x21'});
    // mov ax, 4C07h; int 21h
    write_file(root / "LEAVE.COM", {'\xB8', '\x07', '\x4C', '\xCD', '\x21'});
    write_file(root / "IN.TXT", "LEAVE\r\nSTAY\r\n");
    DosCase test_case;
    test_case.folder = folder.path();
    test_case.commands = {"$BIN\\RUNDRV $OUT\\RUN.TXT < IN.TXT"};
    const QemuRun run = run_this_dos({test_case});
    ASSERT_TRUE(run.cases[0].completed) << run.log;
    const std::string& record = run.cases[0].outputs.at("RUN.TXT");
    const size_t leave = record.find("R 0007"), stay = record.find("R 0307");
    EXPECT_NE(leave, std::string::npos) << record;
    EXPECT_NE(stay, std::string::npos) << record;
    EXPECT_LT(leave, stay) << record;
}

}  // namespace
