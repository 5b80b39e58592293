// run_command on FreeDOS: every row of the launch table
// (tests/cases/launch_cases.h) through the RUNDRV driver, the DOS recording
// program put in where the row says and FreeCOM as COMSPEC, side by side
// over several qemu starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <list>
#include <sstream>

#include "cases/launch_cases.h"
#include "support/freedos.h"
#include "support/record_log.h"
#include "support/temporary_folder.h"

namespace fs = std::filesystem;

namespace {

std::string output(const DosCaseResult& result, const std::string& name) {
    const auto file = result.outputs.find(name);
    return file == result.outputs.end() ? "" : file->second;
}

TEST(FreedosLaunch, EveryLaunchCase) {
    REQUIRE_FREEDOS();
    const std::vector<LaunchCase> rows = launch_cases(freedos_launch_platform);
    std::ifstream program(fs::path(CERTMENU_DOS_DIR) / "RECORD.COM", std::ios::binary);
    std::stringstream recorder;
    recorder << program.rdbuf();
    ASSERT_FALSE(recorder.str().empty());

    std::list<TemporaryFolder> folders;
    std::vector<DosCase> cases;
    for (const LaunchCase& row : rows) {
        DosCase test;
        test.folder = folders.emplace_back("freedos-launch").path();
        lay_out_launch_case(row, test.folder, recorder.str());
        test.environment = row.environment;  // $HERE is the runner's
        test.commands = {"$BIN\\RUNDRV $OUT\\RUN.TXT < $KEYS"};
        for (const LaunchCommand& command : row.commands) {
            test.keys += command.name + command.tail + "\r\n";
        }
        cases.push_back(test);
    }
    FreedosOptions options;
    options.case_timeout_seconds = 30;
    options.parallel_starts = 4;
    const FreedosRun run = run_freedos(cases, options);

    for (size_t number = 0; number < rows.size(); ++number) {
        const LaunchCase& row = rows[number];
        const DosCaseResult& result = run.cases[number];
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(result.completed) << "its screen:" << numbered_rows(result) << run.log;
        EXPECT_EQ(result.return_code, 0) << "RUNDRV failed";

        LaunchOutcome outcome;
        const std::string here = freedos_case_folder(number);
        for (const std::string& entry : row.environment) {
            outcome.environment.push_back(with_launch_here(entry, here));
        }
        EXPECT_TRUE(parse_rundrv_output(output(result, "RUN.TXT"), &outcome.commands))
            << output(result, "RUN.TXT");
        std::string error;
        EXPECT_TRUE(parse_record_log(output(result, "RECORD.LOG"), &outcome.children, &error))
            << error;
        for (LaunchRecord& child : outcome.children) {
            if (child.program.rfind(here + "\\", 0) == 0) {
                child.program.erase(0, here.size() + 1);
            }
        }
        outcome.files = result.files;
        outcome.screen.assign(result.screen.begin(), result.screen.end());
        expect_launch_outcome(row, outcome);
    }
}

}  // namespace
