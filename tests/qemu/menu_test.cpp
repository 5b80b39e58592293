// The menu's screen on a DOS under qemu against the host platform, cell for
// cell, for the same keys: the longest lines DOS's line input is given.
// DOSBox never ends a line its buffer cannot hold, so these run here.
#include <gtest/gtest.h>

#include <string>

#include "qemu/this_dos.h"
#include "support/program_run.h"
#include "support/runner_tools.h"
#include "support/temporary_folder.h"

namespace {

// Each line is refused, then the input ends at the next prompt, as Ctrl-C
// would end it: the screen keeps the echo. DOS takes 127 characters and
// rings the bell at the 128th (the CR would land past the buffer).
TEST(QEMU_SUITE(Menu), LongLinesEchoAsOnTheHostPlatform) {
    REQUIRE_THIS_DOS();
    const struct {
        const char* name;
        std::string keys;
    } rows[] = {
        {"127 characters", std::string(126, 'x') + "y\r"},
        {"128 characters", std::string(127, 'x') + "y\r"},
    };
    TemporaryFolder folder("qemu-menu");
    std::vector<DosCase> cases;
    for (const auto& row : rows) {
        DosCase test_case;
        test_case.folder = folder.path();
        test_case.keys = row.keys;
        cases.push_back(test_case);
    }
    const QemuRun run = run_this_dos(cases);
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        const DosCaseResult& result = run.cases[i];
        ASSERT_TRUE(result.completed && !result.timed_out) << run.log << numbered_rows(result);
        TemporaryFolder host_folder("qemu-menu-host");
        const ProgramRun host = run_program(host_folder.path(), rows[i].keys);
        ASSERT_TRUE(host.terminated);
        for (int row = 0; row < 25; ++row) {
            EXPECT_EQ(result.screen[row], host.screen[row]) << "row " << row;
        }
    }
}

}  // namespace
