// The scenario table under DOS: CERTMENU.COM in DOSBox, every case the DOS
// side can express, all of them in one DOSBox start per mode. Read-only,
// hidden and system files need real DOS attributes, so their cases run on
// a FAT image, where DOSBox ignores the read-only bit (dosbox_platform).
#include <gtest/gtest.h>

#include <memory>

#include "cases/scenario_table.h"
#include "support/dos_tables.h"
#include "support/dosbox.h"
#include "support/runner_required.h"

namespace {

// Runs the scenarios in one DOSBox start.
void run_under_dos(const std::vector<Scenario>& scenarios, bool image) {
    std::vector<std::unique_ptr<ScenarioFolder>> folders;
    DosboxOptions options;
    options.image = image;
    const DosboxRun dos = run_dosbox(scenario_dos_cases(scenarios, &folders), options);
    ASSERT_FALSE(dos.timed_out) << dos.log;
    expect_scenario_results(scenarios, dos.cases, dos.log, dosbox_platform);
}

std::vector<Scenario> dos_scenarios(bool attributes) {
    std::vector<Scenario> all = all_scenarios();
    all.insert(all.end(), memory_scenarios().begin(), memory_scenarios().end());
    std::vector<Scenario> chosen;
    for (const Scenario& scenario : all) {
        if (!scenario.host_fault.has_value() && uses_attributes(scenario) == attributes) {
            chosen.push_back(scenario);
        }
    }
    return chosen;
}

TEST(DosboxScenarios, TableInAMountedFolder) {
    REQUIRE_RUNNER(dosbox_missing(false));
    run_under_dos(dos_scenarios(false), false);
}

TEST(DosboxScenarios, CasesWithAttributesOnAFatImage) {
    REQUIRE_RUNNER(dosbox_missing(true));
    run_under_dos(dos_scenarios(true), true);
}

}  // namespace
