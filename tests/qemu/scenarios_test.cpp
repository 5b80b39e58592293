// The scenario table on a DOS under qemu: CERTMENU.COM on a real DOS kernel, every
// case the DOS side can express (all but the host's planned faults), the
// memory cases that run it in a block near the least it needs among them,
// side by side over several qemu starts. The DOS honours the read-only bit,
// so every case is checked as the table gives it, as DOS does it; and it
// stores the date and time 5701h sets, so an active template made by a
// copy carries its source's, exactly.
#include <gtest/gtest.h>

#include <memory>

#include "cases/scenario_table.h"
#include "qemu/this_dos.h"
#include "support/dos_tables.h"

namespace {

std::vector<Scenario> dos_scenarios() {
    std::vector<Scenario> all = all_scenarios();
    all.insert(all.end(), memory_scenarios().begin(), memory_scenarios().end());
    std::vector<Scenario> chosen;
    for (const Scenario& scenario : all) {
        if (!scenario.host_fault.has_value()) {
            chosen.push_back(scenario);
        }
    }
    return chosen;
}

TEST(QEMU_SUITE(Scenarios), TableAsDosDoesIt) {
    REQUIRE_THIS_DOS();
    const std::vector<Scenario> scenarios = dos_scenarios();
    std::vector<std::unique_ptr<ScenarioFolder>> folders;
    QemuOptions options;
    options.case_timeout_seconds = 30;
    options.parallel_starts = 4;
    const QemuRun run = run_this_dos(scenario_dos_cases(scenarios, &folders), options);
    expect_scenario_results(scenarios, run.cases, run.log, this_platform);
}

}  // namespace
