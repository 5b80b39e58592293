// CERTMENU's stack on a DOS under qemu: its size in the link map against
// the figure written out here, and how much of it a run of each entry uses,
// measured by STACKUSE (tests/dos_programs/stackuse.cpp): the program's own
// calls together with every interrupt taken on its stack (DOS's, the
// BIOS's, the hardware's).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "qemu/this_dos.h"
#include "support/runner_tools.h"
#include "support/temporary_folder.h"

namespace fs = std::filesystem;

namespace {

constexpr long stack_bytes = 0x400;

TEST(QEMU_SUITE(Stack), EachEntryUsesAtMostThreeQuartersOfTheStack) {
    REQUIRE_THIS_DOS();
    const long start = dos_map_symbol("CERTMENU.COM", "__stack_start");
    const long end = dos_map_symbol("CERTMENU.COM", "__stack_end");
    ASSERT_GE(start, 0) << "no __stack_start in CERTMENU.COM.map";
    ASSERT_EQ(end - start, stack_bytes);
    const std::string condition = "additional limiting condition\r\n";
    const struct {
        const char* name;
        const char* keys;
        const char* condition_name;
    } rows[] = {
        {"a refused entry, then the input's end", "5\r", "KEPCERT.DAT"},
        {"entry 0", "0\r", "KEPCERT.DAT"},
        {"entry 1: the template removed, RENAME", "1\r", "KEPCERT.BAK"},
        {"entry 2: RENAME, the copy", "2\r", "KEPCERT.DAT"},
        {"entry 3: the copy", "3\r", "KEPCERT.BAK"},
    };
    std::vector<std::unique_ptr<TemporaryFolder>> folders;
    std::vector<DosCase> cases;
    for (const auto& row : rows) {
        folders.push_back(std::make_unique<TemporaryFolder>("qemu-stack"));
        const fs::path folder = folders.back()->path();
        write_file(folder / row.condition_name, condition);
        write_file(folder / "EXHIBIT.1", "exhibit 1\r\n");
        write_file(folder / "EXHIBIT.2", "exhibit 2\r\n");
        write_file(folder / "EXHIBIT.TPL", "an older active template\r\n");
        DosCase test_case;
        test_case.folder = folder;
        test_case.keys = row.keys;
        test_case.commands = {"$BIN\\STACKUSE $OUT\\STACK.TXT " + std::to_string(start) + " " +
                              std::to_string(end) + " $BIN\\CERTMENU.COM < $KEYS"};
        cases.push_back(test_case);
    }
    const QemuRun run = run_this_dos(cases);
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        const DosCaseResult& result = run.cases[i];
        ASSERT_TRUE(result.completed && !result.timed_out) << run.log << numbered_rows(result);
        const std::string& log = result.outputs.at("STACK.TXT");
        // "U uuuu\r\nE eeee\r\n": the bytes used, the launch's error.
        ASSERT_EQ(log.size(), 16u) << log;
        EXPECT_EQ(log.substr(8, 6), "E 0000") << log;
        const long used = strtol(log.substr(2, 4).c_str(), nullptr, 16);
        std::cout << this_dos.name << ", " << rows[i].name << ": " << used << " of " << stack_bytes
                  << " stack bytes used\n";
        EXPECT_GT(used, 0);
        EXPECT_LE(used, stack_bytes * 3 / 4);
    }
}

}  // namespace
