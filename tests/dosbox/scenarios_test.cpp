// The scenario table under DOS: CERTMENU.COM in DOSBox, every case the DOS
// side can express, all of them in one DOSBox start per mode. Read-only
// files need real DOS attributes, so their cases run on a FAT image.
#include <gtest/gtest.h>

#include <stdio.h>

#include <memory>

#include "cases/scenario_table.h"
#include "dos/dos.h"
#include "support/dosbox.h"

namespace {

// Keys of the second and later runs travel in the case folder and are moved
// to the case's output folder before the first run.
std::string key_file(size_t run) {
    return "RUN" + std::to_string(run + 1) + ".KEY";
}

DosboxCase dosbox_case(const Scenario& scenario, ScenarioFolder* folder) {
    DosboxCase dos;
    dos.folder = folder->path();
    dos.keys = scenario.runs.front().keys;
    if (scenario.no_comspec) {
        dos.environment = {"COMSPEC="};
    }
    for (size_t run = 1; run < scenario.runs.size(); ++run) {
        folder->add(key_file(run), scenario.runs[run].keys);
        dos.commands.push_back("COPY " + key_file(run) + " $OUT >NUL");
        dos.commands.push_back("DEL " + key_file(run));
    }
    for (size_t run = 0; run < scenario.runs.size(); ++run) {
        if (scenario.runs[run].recorder) {
            dos.commands.push_back("COPY $BIN\\RECORD.COM RENAME.COM >NUL");
        }
        dos.commands.push_back("$BIN\\CERTMENU < " +
                               (run == 0 ? std::string("$KEYS") : "$OUT\\" + key_file(run)));
    }
    for (const ScenarioFile& file : scenario.start) {
        if (file.read_only) {
            dos.attributes[file.path] = attribute_read_only;
        }
    }
    return dos;
}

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
    for (const Scenario& scenario : scenarios) {
        folders.push_back(std::make_unique<ScenarioFolder>(scenario.start));
        cases.push_back(dosbox_case(scenario, folders.back().get()));
    }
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
    for (size_t i = 0; i < scenarios.size(); ++i) {
        SCOPED_TRACE(scenarios[i].name);
        const DosboxCaseResult& result = dos.cases[first + i];
        EXPECT_TRUE(result.completed) << "no screen dump";
        if (!result.completed) {
            continue;
        }
        ScenarioOutcome outcome;
        outcome.return_codes = {result.return_code};  // of the last run
        // Directory mode keeps the host's spelling: fold it as DOS does.
        outcome.files = fold_names(result.files, &outcome.name_clashes);
        outcome.screen = result.screen;
        outcome.cursor = std::make_pair(result.cursor_row, result.cursor_column);
        const auto log = result.outputs.find("RECORD.LOG");
        if (log != result.outputs.end()) {
            outcome.record_log = log->second;
        }
        expect_outcome(scenarios[i], outcome);
    }
}

std::vector<Scenario> dos_scenarios(bool read_only) {
    std::vector<Scenario> chosen;
    for (const Scenario& scenario : all_scenarios()) {
        if (!scenario.host_fault.has_value() && uses_read_only(scenario) == read_only) {
            chosen.push_back(scenario);
        }
    }
    return chosen;
}

TEST(DosboxScenarios, TableInAMountedFolder) {
    REQUIRE_DOSBOX(false);
    run_under_dos(dos_scenarios(false), false);
}

TEST(DosboxScenarios, ReadOnlyCasesOnAFatImage) {
    REQUIRE_DOSBOX(true);
    run_under_dos(dos_scenarios(true), true);
}

}  // namespace
