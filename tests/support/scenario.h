// Whole-program scenarios: the files a master directory starts with, the
// runs of the program in it, and what the directory must hold and the
// screen must show afterwards. One table of them is run on the host
// platform, in a real terminal and under DOS; the helpers here lay out a
// case folder and compare what a runner saw with what the case expects.
#pragma once

#include <stdint.h>

#include <array>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/dos/controls.h"
#include "support/dos_case.h"

struct ScenarioFile {
    std::string path;  // relative to the case folder, "/" between folders
    std::string bytes;
    // DOS attributes of a start file: attribute_read_only, attribute_hidden,
    // attribute_system of src/dos/dos.h (afterwards only bytes are compared).
    uint8_t attributes = 0;
};

struct ScenarioRun {
    // "\r" ends each line; an "\n" after it (a DOS text file's CR LF) is
    // left by DOS's line input for the next line.
    std::string keys;
    // A recording RENAME.COM is put into the folder before this run (and
    // stays): it shows whether and how RENAME was called, and renames nothing.
    bool recorder = false;
};

struct ScreenText {
    int row, column;  // from 1, as the program places text
    std::string text;
};

struct Scenario {
    std::string name = {};  // letters, digits and "_": also the test's name
    std::vector<ScenarioFile> start = {};
    std::vector<ScenarioRun> runs = {};
    bool no_comspec = false;                      // the environment has no COMSPEC
    std::optional<PlannedFault> host_fault = {};  // host only: planned before the last run
    // When set, the last run gets a memory block this many paragraphs larger
    // than the least the program needs (its image, data and stack), or
    // smaller when negative.
    std::optional<int> block_spare = {};
    // The keys of the last run end before its last prompt is answered: the
    // run ends as Ctrl-C ends it, with return code 0 under DOS and
    // host_break_return_code on the host.
    bool input_runs_out = false;
    // DOS runners: standard input is NUL, a device, not a file of the keys
    // (which must be none).
    bool keys_from_null = false;

    // Every file afterwards (the recorder and its log aside); names are
    // compared as DOS compares them, without regard to case.
    std::vector<ScenarioFile> after = {};
    // Every text on the last screen: all other cells are blank, and the
    // cursor stands at the start of the row after the last text listed.
    std::vector<ScreenText> screen = {};
    // The tails the recording RENAME received, in order (text after the
    // length byte, CR included).
    std::vector<std::string> renames = {};
    // When set: the active template afterwards carries the date and time of
    // this file (checked on the host, where the host's clock is the truth,
    // and on FreeDOS, which stores the date and time a copy sets).
    std::string stamp_source = {};
    // For a case with a read-only start file: the files and screen it leaves
    // on a DOS that ignores the read-only bit (deletes such a file, opens it
    // for writing), as DOSBox 0.74's FAT image driver does.
    struct Ending {
        std::vector<ScenarioFile> after;
        std::vector<ScreenText> screen;
    };
    std::optional<Ending> read_only_ignored = {};
};

// gtest shows a scenario by its name.
void PrintTo(const Scenario& scenario, std::ostream* out);

// Every scenario ends with return code 0.
constexpr int scenario_return_code = 0;

// What a runner saw after the last run.
struct ScenarioOutcome {
    std::vector<int> return_codes;              // one per run the runner can tell
    std::map<std::string, std::string> files;   // upper-case path to bytes
    std::vector<std::string> name_clashes;      // two host names, one DOS name
    std::array<std::string, 25> screen;         // 80 bytes a row
    std::optional<std::pair<int, int>> cursor;  // from 0, when the runner has it
    std::optional<std::string> record_log;      // the recorder's log, when written
};

// The name of a file the recorder brings or writes: not part of a case.
bool is_recorder_file(const std::string& upper_path);

// The folder for one case, laid out from the scenario's start files (each
// with a stamp of its own, in the past) and removed at the end.
class ScenarioFolder {
  public:
    explicit ScenarioFolder(const std::vector<ScenarioFile>& files);
    ~ScenarioFolder();
    ScenarioFolder(const ScenarioFolder&) = delete;
    ScenarioFolder& operator=(const ScenarioFolder&) = delete;

    const std::string& path() const { return path_; }
    // Adds a file (a program, a key file), executable when asked.
    void add(const std::string& name, const std::string& bytes, bool executable = false);

  private:
    std::string path_;
};

// The files of a host folder, subfolders included, by upper-case path;
// host names that fold to one DOS name go to `clashes`.
std::map<std::string, std::string> read_case_files(const std::string& folder,
                                                   std::vector<std::string>* clashes);

// The same files by upper-case path, as DOS names them.
std::map<std::string, std::string> fold_names(const std::map<std::string, std::string>& files,
                                              std::vector<std::string>* clashes);

// The 25 rows of 80 bytes that the scenario's screen texts make.
std::array<std::string, 25> expected_screen(const Scenario& scenario);

// Checks (with gtest expectations) an outcome against its scenario.
void expect_outcome(const Scenario& scenario, const ScenarioOutcome& outcome);

// The scenario as a case of a DOS runner (DOSBox, FreeDOS) in `folder`
// (laid out from its start files): CERTMENU.COM run once for each run, the
// keys of later runs added to the folder, and with block_spare the last run
// started by LOWMEM.COM in a block of that size.
DosCase scenario_dos_case(const Scenario& scenario, ScenarioFolder* folder);

// What a DOS runner brought back for a scenario_dos_case, for
// expect_outcome; with block_spare, it also checks (with gtest
// expectations) that the block was of the size asked for and that DOS's
// memory chain was sound after the run.
ScenarioOutcome scenario_dos_outcome(const Scenario& scenario, const DosCaseResult& result);

// The least memory block CERTMENU.COM runs in, in paragraphs: its image,
// data and stack, from the link map of the DOS build.
int least_dos_block_paragraphs();

// The same start, entry 0 with the recorder present: nothing may change,
// nothing may run.
Scenario entry_zero_variant(const Scenario& scenario);

// Whether a start file has a DOS attribute (read-only, hidden, system),
// which a DOS folder needs a real FAT file system for.
bool uses_attributes(const Scenario& scenario);
