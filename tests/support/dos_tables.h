// The shared tables under DOS, written once for the DOS runners (DOSBox,
// FreeDOS and MS-DOS under qemu): each table's cases as DOS cases, and the check of
// what a runner brought back for them (with gtest expectations). A runner's
// test builds the cases, runs them and hands the results here with its
// DosPlatform; where the DOSes differ, the platform's data says so.
#pragma once

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "cases/child_cases.h"
#include "cases/copy_cases.h"
#include "cases/launch_cases.h"
#include "cases/search_cases.h"
#include "support/dos_case.h"
#include "support/scenario.h"
#include "support/temporary_folder.h"

// What a DOS runner's DOS does where the DOSes differ.
struct DosPlatform {
    const char* name;  // for notes
    // Its command interpreter and shell, as the launch table reads them;
    // `interpreter` is the COMSPEC a child finds.
    const LaunchPlatform& launch;
    // The search rows' dosbox_matches apply (DOSBox takes a wildcard in a
    // path's directory part).
    bool search_as_dosbox;
    // 5701h stores the date and time it sets, and the runner reads each
    // file's directory entry back (DosCaseResult::entries).
    bool keeps_set_stamps;
    // A read-only file cannot be written, truncated or deleted; otherwise a
    // scenario's read-only cases give their read_only_ignored outcome.
    bool honours_read_only;
};

// DOSBox 0.74-3 (dosbox_known_version, support/dosbox.h): a wildcard in a
// path's directory part is taken, 5701h changes nothing (its runner reads
// no directory entries either), and the FAT image driver ignores the
// read-only bit.
inline const DosPlatform dosbox_platform = {"DOSBox", dosbox_launch_platform, true, false, false};
// FreeDOS: the search as DOS does it, the dates and times 5701h sets, the
// read-only bit.
inline const DosPlatform freedos_platform = {"FreeDOS", freedos_launch_platform, false, true, true};
// MS-DOS 4.00: as FreeDOS, with its own COMMAND.COM.
inline const DosPlatform msdos_platform = {"MS-DOS", msdos_launch_platform, false, true, true};

// Host folders for the cases of one run, removed with the list.
using CaseFolders = std::list<TemporaryFolder>;

// The case ended (its screen dump was written, within its time limit);
// else a failure with why,
// its screen and the run's log.
void expect_completed(const DosCaseResult& result, const std::string& log);

// The seam: SEAMTEST checking every service, and the recording program
// run twice, with a tail and without.
DosCase seam_dos_case();
DosCase record_dos_case();
// SEAMTEST passed every check of tests/cases/seam_checks.h and left no
// file; its notes of what DOS does are printed, or checked where the
// platform keeps set stamps.
void expect_seam_checks(const DosCaseResult& checks, const DosPlatform& platform);
// What the two runs of record_dos_case found: tails, FCBs, environment.
void expect_record_runs(const DosCaseResult& recorded, const DosPlatform& platform);

// The child table: the rows' cases with RECORD.COM of the DOS build, and
// the check of their results. kept_paragraphs() is -1 when the link map
// gives none.
std::vector<DosCase> child_dos_cases(const std::vector<ChildCase>& rows, CaseFolders* folders);
int kept_paragraphs();
void expect_child_table(const std::vector<ChildCase>& rows,
                        const std::vector<DosCaseResult>& results);

// The launch table through RUNDRV, with RECORD.COM of the DOS build.
std::vector<DosCase> launch_dos_cases(const std::vector<LaunchCase>& rows, CaseFolders* folders);
void expect_launch_table(const std::vector<LaunchCase>& rows,
                         const std::vector<DosCaseResult>& results, const std::string& log);

// The search table's DOS rows through FINDDRV, in one case on the fixture
// with its hidden and read-only file; `rows` gets the rows it asks.
DosCase search_dos_case(const std::string& folder, std::vector<SearchCase>* rows);
void expect_search_table(const std::vector<SearchCase>& rows, const DosCaseResult& result,
                         const DosPlatform& platform);

// The mapping table through MAPDRV, in one case on its fixture.
DosCase mapping_dos_case(const std::string& folder);
void expect_mapping_table(const DosCaseResult& result);

// The copy table, a case for each row. Where the platform keeps set
// stamps, the two files get dates and times of their own and each copy
// must carry its source's.
std::vector<DosCase> copy_dos_cases(const std::vector<CopyCase>& rows, CaseFolders* folders,
                                    const DosPlatform& platform);
void expect_copy_table(const std::vector<CopyCase>& rows, const std::vector<DosCaseResult>& results,
                       const DosPlatform& platform);

// Scenarios: a case for each, and the check of each result against its
// scenario (and, where the platform keeps set stamps, an active template
// made by a copy has its source's date and time).
std::vector<DosCase> scenario_dos_cases(const std::vector<Scenario>& scenarios,
                                        std::vector<std::unique_ptr<ScenarioFolder>>* folders);
void expect_scenario_results(const std::vector<Scenario>& scenarios,
                             const std::vector<DosCaseResult>& results, const std::string& log,
                             const DosPlatform& platform);
