// The scenario table on FreeDOS: CERTMENU.COM on a real DOS kernel, every
// case the DOS side can express (all but the host's planned faults), side
// by side over several qemu starts. FreeDOS honours the read-only bit, so
// every case is checked as the table gives it, as DOS does it; and it
// stores the date and time 5701h sets, so an active template made by a
// copy carries its source's, exactly.
#include <gtest/gtest.h>

#include <memory>

#include "cases/scenario_table.h"
#include "support/freedos.h"
#include "support/test_text.h"

namespace {

std::vector<Scenario> freedos_scenarios() {
    std::vector<Scenario> chosen;
    for (const Scenario& scenario : all_scenarios()) {
        if (!scenario.host_fault.has_value()) {
            chosen.push_back(scenario);
        }
    }
    return chosen;
}

TEST(FreedosScenarios, TableAsDosDoesIt) {
    REQUIRE_FREEDOS();
    const std::vector<Scenario> scenarios = freedos_scenarios();
    std::vector<std::unique_ptr<ScenarioFolder>> folders;
    std::vector<DosCase> cases;
    for (const Scenario& scenario : scenarios) {
        folders.push_back(std::make_unique<ScenarioFolder>(scenario.start));
        cases.push_back(scenario_dos_case(scenario, folders.back().get()));
    }
    FreedosOptions options;
    options.case_timeout_seconds = 30;
    options.parallel_starts = 4;
    const FreedosRun run = run_freedos(cases, options);

    for (size_t i = 0; i < scenarios.size(); ++i) {
        const Scenario& scenario = scenarios[i];
        const DosCaseResult& result = run.cases[i];
        SCOPED_TRACE(scenario.name);
        EXPECT_TRUE(result.completed)
            << (result.timed_out ? "stopped at its time limit" : "no screen dump")
            << "; the screen:" << numbered_rows(result) << run.log;
        if (!result.completed) {
            continue;
        }
        expect_outcome(scenario, scenario_dos_outcome(scenario, result));
        if (!scenario.stamp_source.empty()) {
            const auto source = result.entries.find(upper_case(scenario.stamp_source));
            const auto copy = result.entries.find("EXHIBIT.TPL");
            ASSERT_NE(source, result.entries.end());
            ASSERT_NE(copy, result.entries.end());
            EXPECT_EQ(copy->second.stamp, source->second.stamp) << "the active template's date";
        }
    }
}

}  // namespace
