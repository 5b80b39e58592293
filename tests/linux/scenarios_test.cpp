// The scenario table on the host platform: the whole program in a child
// process for each run, every case of the table.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "cases/scenario_table.h"
#include "support/program_run.h"
#include "support/runner_tools.h"
#include "support/test_text.h"

namespace {

// The DOS stamp keeps even seconds only.
constexpr long stamp_resolution_seconds = 2;

// The host file that a DOS name stands for, whatever its case.
std::string host_path(const std::string& folder, const std::string& dos_name) {
    // The scan compares names in upper case and returns the first match, so "exhibit.tpl" also
    // finds a file stored as EXHIBIT.TPL.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (upper_case(entry.path().filename().string()) == upper_case(dos_name)) {
            return entry.path().string();
        }
    }
    // With no match the name is used as spelled, and modified_seconds then reports the missing
    // file as -1.
    return folder + "/" + dos_name;
}

long modified_seconds(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 ? static_cast<long>(status.st_mtime) : -1;
}

class HostScenario : public ::testing::TestWithParam<Scenario> {};

TEST_P(HostScenario, LeavesTheFilesAndScreenOfTheTable) {
    const Scenario& scenario = GetParam();
    ScenarioFolder folder(scenario.start);
    RunOptions options;
    // The options outlive the loop, so this bare environment applies to each run of the scenario,
    // not just the last.
    if (scenario.no_comspec) {
        options.environment = {"PATH="};
    }
    ScenarioOutcome outcome;
    // Declared outside the loop because the screen and cursor compared below are those of the last
    // run.
    ProgramRun run;
    for (size_t i = 0; i < scenario.runs.size(); ++i) {
        if (scenario.runs[i].recorder) {
            folder.add("RENAME.COM", read_file(CERTMENU_HOST_PROGRAMS "/RECORD.COM"), true);
        }
        host_clear_faults();
        // The fault is planned for the last run only: with three runs, at i = 2. The earlier runs
        // merely prepare the folder.
        if (i + 1 == scenario.runs.size() && scenario.host_fault.has_value()) {
            const PlannedFault& fault = *scenario.host_fault;
            host_fail_call(fault.call, fault.occurrence, fault.code);
        }
        const bool last = i + 1 == scenario.runs.size();
        if (last && scenario.block_spare.has_value()) {
            options.block_spare = scenario.block_spare;
        }
        run = run_program(folder.path(), scenario.runs[i].keys, options);
        host_clear_faults();
        ASSERT_TRUE(run.terminated) << "run " << i + 1 << (run.timed_out ? " timed out" : "");
        // This run's code is checked here and not recorded, so three runs leave two entries in
        // return_codes.
        if (last && scenario.input_runs_out) {
            EXPECT_EQ(run.return_code, host_break_return_code) << "run " << i + 1;
        } else {
            outcome.return_codes.push_back(run.return_code);
        }
    }
    outcome.files = read_case_files(folder.path(), &outcome.name_clashes);
    outcome.screen = run.screen;
    outcome.cursor = std::make_pair(run.cursor_row, run.cursor_column);
    const std::string log = folder.path() + "/RECORD.LOG";
    if (std::filesystem::exists(log)) {
        outcome.record_log = read_file(log);
    }
    expect_outcome(scenario, outcome);

    if (!scenario.stamp_source.empty()) {
        const long source = modified_seconds(host_path(folder.path(), scenario.stamp_source));
        const long copy = modified_seconds(host_path(folder.path(), "exhibit.tpl"));
        // A missing source gives -1 and stops here. A missing copy fails the next check, as its -1
        // lies at least 2 from a positive source time.
        ASSERT_GT(source, 0);
        // An odd second rounded down to even differs by 1 (101 becomes 100) and passes; a
        // difference of 2 fails.
        EXPECT_LT(labs(copy - source), stamp_resolution_seconds)
            << "exhibit.tpl has another date and time than " << scenario.stamp_source;
    }
}

std::string scenario_name(const ::testing::TestParamInfo<Scenario>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Table, HostScenario, ::testing::ValuesIn(all_scenarios()), scenario_name);
// The separate prefix keeps these test names apart from the Table ones, even where two scenarios
// share a name.
INSTANTIATE_TEST_SUITE_P(Memory, HostScenario, ::testing::ValuesIn(memory_scenarios()),
                         scenario_name);

}  // namespace
