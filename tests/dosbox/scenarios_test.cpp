// The scenario table under DOS: CERTMENU.COM in DOSBox, every case the DOS
// side can express, all of them in one DOSBox start per mode. Read-only,
// hidden and system files need real DOS attributes, so their cases run on
// a FAT image.
#include <gtest/gtest.h>

#include <stdio.h>

#include <memory>

#include "cases/scenario_table.h"
#include "dos/dos.h"
#include "support/dos_tables.h"
#include "support/dosbox.h"
#include "support/runner_required.h"

namespace {

const char probe_name[] = "PROBE.TXT";
const char probe_bytes[] = "read-only\r\n";

// Runs the scenarios in one DOSBox start. On the image, a first case tries
// to append to a read-only file: whether that fails tells whether this
// DOSBox honours the read-only bit, and so which outcome the read-only
// cases must give.
void run_under_dos(std::vector<Scenario> scenarios, bool image) {
    std::vector<std::unique_ptr<ScenarioFolder>> folders;
    std::vector<DosboxCase> cases;
    if (image) {
        folders.push_back(
            std::make_unique<ScenarioFolder>(std::vector<ScenarioFile>{{probe_name, probe_bytes}}));
        cases.push_back({folders.back()->path(), "", {}, {"ECHO more>>PROBE.TXT"}, {}});
        cases.back().attributes[probe_name] = attribute_read_only;
    }
    const std::vector<DosCase> scenario_cases = scenario_dos_cases(scenarios, &folders);
    cases.insert(cases.end(), scenario_cases.begin(), scenario_cases.end());
    DosboxOptions options;
    options.image = image;
    const DosboxRun dos = run_dosbox(cases, options);
    ASSERT_FALSE(dos.timed_out) << dos.log;
    const size_t first = image ? 1 : 0;
    if (image) {
        const auto probe = dos.cases[0].files.find(probe_name);
        ASSERT_NE(probe, dos.cases[0].files.end()) << "the probe file went";
        if (probe->second != probe_bytes) {
            printf(
                "note: this DOSBox writes into read-only files; the read-only cases are "
                "checked as if the files were writable\n");
            for (Scenario& scenario : scenarios) {
                scenario = with_read_only_ignored(scenario);
            }
        }
    }
    expect_scenario_results(scenarios, {dos.cases.begin() + first, dos.cases.end()}, dos.log,
                            dosbox_platform);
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
