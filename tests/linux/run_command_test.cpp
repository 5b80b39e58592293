// run_command on the host with real children: every row of the launch table
// (tests/cases/launch_cases.h), the host's recording program put in where
// the row says and the stand-in interpreter on Z:. Each row gets its own
// folder under the fixture's, as the current directory; its DOS path there
// is ".", since the host path of the folder is no DOS path.
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "cases/launch_cases.h"
#include "launch/command.h"
#include "launch/launch_fixture.h"
#include "launch/launch_record.h"
#include "support/record_log.h"
#include "support/runner_tools.h"
#include "support/test_text.h"

namespace fs = std::filesystem;

namespace {

class RunCommandOnHost : public LaunchTest {
  protected:
    void SetUp() override {
        LaunchTest::SetUp();
        host_set_launch_hook(nullptr);
    }
};

// The host's own environment with the entries set as SET sets them: a
// variable of the same name (in any case) replaced in place, "NAME="
// removing it.
std::vector<std::string> set_entries(std::vector<std::string> environment,
                                     const std::vector<std::string>& entries) {
    for (const std::string& entry : entries) {
        const std::string name = upper_case(entry.substr(0, entry.find('=')));
        auto same = std::find_if(environment.begin(), environment.end(), [&](const auto& old) {
            return upper_case(old.substr(0, old.find('='))) == name;
        });
        if (entry.back() == '=') {
            if (same != environment.end()) {
                environment.erase(same);
            }
        } else if (same != environment.end()) {
            *same = entry;
        } else {
            environment.push_back(entry);
        }
    }
    return environment;
}

TEST_F(RunCommandOnHost, EveryLaunchCase) {
    const std::string recorder = read_file(CERTMENU_HOST_PROGRAMS "/RECORD.COM");
    ASSERT_FALSE(recorder.empty());
    const std::vector<LaunchCase> rows = launch_cases(host_launch_platform);
    for (size_t number = 0; number < rows.size(); ++number) {
        const LaunchCase& row = rows[number];
        SCOPED_TRACE(row.name);
        const fs::path folder = fs::path(folder_) / std::to_string(number);
        fs::create_directory(folder);
        lay_out_launch_case(row, folder, recorder);
        ASSERT_EQ(chdir(folder.c_str()), 0);

        LaunchOutcome outcome;
        for (const std::string& entry : row.environment) {
            outcome.environment.push_back(with_launch_here(entry, "."));
        }
        const std::vector<std::string> environment =
            set_entries({"COMSPEC=Z:\\COMMAND.COM"}, outcome.environment);
        use_environment(environment);
        host_reset_screen();

        char buffer[1 + 128] = {};  // the length byte and the tail, kept as RUNDRV keeps them
        for (const LaunchCommand& command : row.commands) {
            ASSERT_LT(command.tail.size() + 2, sizeof buffer);
            LaunchCommandResult result;
            result.length_before = static_cast<uint8_t>(buffer[0]);
            result.code_before = last_return_code();
            memcpy(buffer + 1, (command.tail + "\r").c_str(), command.tail.size() + 2);
            run_command(command.name.c_str(), buffer + 1);
            result.length = static_cast<uint8_t>(buffer[0]);
            result.prepared = escape_text(buffer + 1);
            result.code = last_return_code();
            outcome.commands.push_back(result);
        }

        // The host's recorder logs beside itself: read the log of each
        // recorder's folder once, in the row's order.
        const std::string canonical = fs::canonical(folder).string() + "/";
        std::set<fs::path> logs;
        for (const std::string& path : row.recorders) {
            const fs::path log = (folder / path).parent_path() / "RECORD.LOG";
            if (!logs.insert(log).second || !fs::exists(log)) {
                continue;
            }
            std::vector<LaunchRecord> records;
            std::string error;
            EXPECT_TRUE(parse_record_log(read_file(log), &records, &error)) << error;
            for (LaunchRecord& record : records) {
                // A child's environment is the utility's, exactly.
                EXPECT_EQ(record.environment, environment);
                if (record.program.rfind(canonical, 0) == 0) {
                    record.program.erase(0, canonical.size());
                }
                std::replace(record.program.begin(), record.program.end(), '/', '\\');
                outcome.children.push_back(record);
            }
        }
        collect_files(folder, &outcome.files);
        for (const fs::path& log : logs) {
            outcome.files.erase(fs::relative(log, folder).string());
        }
        for (int line = 0; line < screen_rows; ++line) {
            outcome.screen.push_back(host_screen_row(line));
        }
        expect_launch_outcome(row, outcome);
        ASSERT_EQ(chdir(folder_.c_str()), 0);
    }
}

}  // namespace
