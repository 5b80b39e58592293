// CERTMENU.COM at the edges of DOS, on a real DOS kernel: the scenarios
// of the table that run in a memory block near the least the program
// needs, whose redirected input ends before a prompt is answered, or whose
// files carry DOS attributes (FreeDOS honours the read-only bit, which
// DOSBox ignores).
#include <gtest/gtest.h>

#include <memory>

#include "cases/scenario_table.h"
#include "support/freedos.h"

namespace {

std::vector<Scenario> edge_scenarios() {
    std::vector<Scenario> chosen = memory_scenarios();
    for (const Scenario& scenario : scenario_table()) {
        if (!scenario.host_fault.has_value() &&
            (scenario.input_runs_out || uses_attributes(scenario))) {
            chosen.push_back(scenario);
        }
    }
    return chosen;
}

TEST(FreedosEdges, MemoryInputAndAttributeCasesOfTheTable) {
    REQUIRE_FREEDOS();
    const std::vector<Scenario> scenarios = edge_scenarios();
    std::vector<std::unique_ptr<ScenarioFolder>> folders;
    std::vector<DosCase> cases;
    for (const Scenario& scenario : scenarios) {
        folders.push_back(std::make_unique<ScenarioFolder>(scenario.start));
        cases.push_back(scenario_dos_case(scenario, folders.back().get()));
    }
    FreedosOptions options;
    options.parallel_starts = 2;
    const FreedosRun run = run_freedos(cases, options);
    EXPECT_FALSE(run.timed_out) << run.log;
    ASSERT_EQ(run.cases.size(), scenarios.size());
    for (size_t i = 0; i < scenarios.size(); ++i) {
        SCOPED_TRACE(scenarios[i].name);
        const DosCaseResult& result = run.cases[i];
        EXPECT_FALSE(result.timed_out) << "stopped at its time limit";
        EXPECT_TRUE(result.completed) << "no screen dump";
        if (result.completed) {
            expect_outcome(scenarios[i], scenario_dos_outcome(scenarios[i], result));
        }
    }
}

}  // namespace
