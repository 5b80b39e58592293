// run_command in DOSBox: every row of the launch table
// (tests/cases/launch_cases.h) through the RUNDRV driver, the DOS recording
// program put in where the row says and DOSBox's own interpreter as
// COMSPEC. All rows share one DOSBox start.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cases/launch_cases.h"
#include "support/dosbox.h"
#include "support/record_log.h"
#include "support/temporary_folder.h"

namespace fs = std::filesystem;

namespace {

class LaunchInDosbox : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        rows_ = launch_cases(dosbox_launch_platform);
        if (!dosbox_available(false)) {
            return;
        }
        root_ = make_temporary_folder("launch");
        std::ifstream program(fs::path(CERTMENU_DOS_DIR) / "RECORD.COM", std::ios::binary);
        std::stringstream recorder;
        recorder << program.rdbuf();
        ASSERT_FALSE(recorder.str().empty());

        std::vector<DosboxCase> cases;
        for (const LaunchCase& row : rows_) {
            DosboxCase test;
            test.folder = (fs::path(root_) / std::to_string(cases.size())).string();
            fs::create_directories(test.folder);
            lay_out_launch_case(row, test.folder, recorder.str());
            test.environment = row.environment;  // $HERE is the runner's
            test.commands = {"$BIN\\RUNDRV $OUT\\RUN.TXT < $KEYS"};
            for (const LaunchCommand& command : row.commands) {
                test.keys += command.name + command.tail + "\r\n";
            }
            cases.push_back(test);
        }
        run_ = std::make_unique<DosboxRun>(run_dosbox(cases));
    }

    static void TearDownTestSuite() {
        remove_temporary_folder(root_);
        run_.reset();
    }

    void SetUp() override {
        REQUIRE_DOSBOX(false);
        ASSERT_TRUE(run_ != nullptr);
        ASSERT_FALSE(run_->timed_out) << run_->log;
    }

    static inline std::vector<LaunchCase> rows_;
    static inline std::string root_;
    static inline std::unique_ptr<DosboxRun> run_;
};

std::string output(const DosboxCaseResult& result, const std::string& name) {
    const auto file = result.outputs.find(name);
    return file == result.outputs.end() ? "" : file->second;
}

TEST_F(LaunchInDosbox, EveryLaunchCase) {
    ASSERT_EQ(run_->cases.size(), rows_.size());
    for (size_t number = 0; number < rows_.size(); ++number) {
        const LaunchCase& row = rows_[number];
        const DosboxCaseResult& result = run_->cases[number];
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(result.completed) << run_->log;
        EXPECT_EQ(result.return_code, 0) << "RUNDRV failed";

        LaunchOutcome outcome;
        const std::string here = dosbox_case_folder(number);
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
