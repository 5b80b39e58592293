/*
 * Lays out a scenario's start files in a temporary folder, phrases its runs as the batch commands
 * of a DOS case, and checks what a runner saw with gtest expectations. The ScenarioFolder comes
 * first: scenario_dos_case adds key files to it and writes commands that name them, so the folder
 * has to live until the run is over. scenario_dos_outcome then turns the runner's result into a
 * ScenarioOutcome, which expect_outcome compares with the scenario. File names are folded to upper
 * case on both sides, so spelling on the host does not matter, but two host files folding to one
 * name are reported as a clash.
 */
#include "support/scenario.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

#include <filesystem>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "dos/dos.h"
#include "support/local_time.h"
#include "support/record_log.h"
#include "support/runner_tools.h"
#include "support/screen_texts.h"
#include "support/temporary_folder.h"
#include "support/test_text.h"

namespace fs = std::filesystem;

namespace {

// Start files get stamps an hour apart from this one (even seconds, as DOS
// keeps them), so that a copy with the wrong file's stamp shows.
time_t start_stamp(size_t index) {
    // A step of 3600 keeps the seconds even for every index: index 2 is 7200 seconds after the
    // first stamp.
    return local_time(2001, 2, 3, 4, 6, 8) + static_cast<time_t>(index) * 3600;
}

// Recurses with a prefix that is empty or ends in "/", so sub/a.txt is stored as "SUB/A.TXT".
// Folders get no entry of their own, so an empty one leaves no trace.
void collect(const fs::path& folder, const std::string& prefix,
             std::map<std::string, std::string>* files, std::vector<std::string>* clashes) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = prefix + upper_case(entry.path().filename().string());
        if (entry.is_directory()) {
            // Folders spelled Sub and SUB merge under one prefix; only files present in both then
            // clash. The first file met keeps its bytes, and directory order is not defined, so
            // which one that is may vary.
            collect(entry.path(), name + "/", files, clashes);
        } else if (!files->emplace(name, read_file(entry.path())).second) {
            clashes->push_back(name);
        }
    }
}

// Makes bytes readable in failure messages: a CR becomes "<0D>". The loop variable is unsigned
// because bytes from 80h up could otherwise be negative and index before the start of the digits.
std::string printable(const std::string& bytes) {
    std::string text;
    for (const unsigned char c : bytes) {
        if (c >= ' ' && c <= '~') {
            text += static_cast<char>(c);
        } else {
            static const char digits[] = "0123456789ABCDEF";
            text += {'<', digits[c >> 4], digits[c & 0xF], '>'};
        }
    }
    return text;
}

// The differences between two sets of files, one line each.
std::string file_differences(const std::map<std::string, std::string>& expected,
                             const std::map<std::string, std::string>& actual) {
    // Equal sets give an empty string, which is what expect_outcome tests for. The first loop
    // finds missing and changed files, the second those only the actual set has.
    std::string text;
    for (const auto& [name, bytes] : expected) {
        const auto found = actual.find(name);
        if (found == actual.end()) {
            text += "  missing: " + name + "\n";
        } else if (found->second != bytes) {
            // The cut to 60 bytes comes before the escaping, so an escape is never split, though
            // 60 control bytes still print as 240 characters.
            text += "  changed: " + name + " holds " + std::to_string(found->second.size()) +
                    " bytes \"" + printable(found->second.substr(0, 60)) + "\"...\n";
        }
    }
    for (const auto& [name, bytes] : actual) {
        if (expected.count(name) == 0) {
            text += "  extra:   " + name + " (" + std::to_string(bytes.size()) + " bytes)\n";
        }
    }
    return text;
}

// Rows are numbered from 1, as ScreenText counts them, with a blank before 1 to 9 so that the left
// edges line up.
std::string numbered_screen(const std::array<std::string, 25>& screen) {
    std::string text = "\n";
    for (size_t row = 0; row < screen.size(); ++row) {
        text +=
            (row < 9 ? " " : "") + std::to_string(row + 1) + "|" + printable(screen[row]) + "|\n";
    }
    return text;
}

}  // namespace

void PrintTo(const Scenario& scenario, std::ostream* out) {
    *out << scenario.name;
}

// Compares the whole path, so the name must already be in upper case, and a RECORD.LOG in a
// subfolder still counts as a file of the case.
bool is_recorder_file(const std::string& upper_path) {
    return upper_path == "RENAME.COM" || upper_path == "RECORD.LOG";
}

ScenarioFolder::ScenarioFolder(const std::vector<ScenarioFile>& files) {
    path_ = make_temporary_folder("scenario");
    for (size_t i = 0; i < files.size(); ++i) {
        const fs::path file = fs::path(path_) / files[i].path;
        fs::create_directories(file.parent_path());
        write_file(file, files[i].bytes);
        const timespec stamps[2] = {{start_stamp(i), 0}, {start_stamp(i), 0}};
        // Has to follow the write, which would set the modification time to now.
        utimensat(AT_FDCWD, file.c_str(), stamps, 0);
        if ((files[i].attributes & (attribute_hidden | attribute_system)) != 0 &&
            !host_mark_hidden_system(file, files[i].attributes)) {
            throw std::runtime_error("cannot mark " + file.string() + " hidden or system");
        }
        // Comes last, since mode 0444 takes away the write permission that the steps before may
        // need.
        if ((files[i].attributes & attribute_read_only) != 0) {
            chmod(file.c_str(), 0444);
        }
    }
}

ScenarioFolder::~ScenarioFolder() {
    remove_temporary_folder(path_);
}

// Creates no parent folder and sets no stamp, unlike the constructor, so the name should lie in a
// folder that already exists.
void ScenarioFolder::add(const std::string& name, const std::string& bytes, bool executable) {
    const fs::path file = fs::path(path_) / name;
    write_file(file, bytes);
    if (executable) {
        chmod(file.c_str(), 0755);
    }
}

std::map<std::string, std::string> read_case_files(const std::string& folder,
                                                   std::vector<std::string>* clashes) {
    std::map<std::string, std::string> files;
    collect(folder, "", &files, clashes);
    return files;
}

// The map is walked in byte order, so of "A.TXT" and "a.txt" the upper-case one keeps its bytes.
// Each further spelling adds one more clash.
std::map<std::string, std::string> fold_names(const std::map<std::string, std::string>& files,
                                              std::vector<std::string>* clashes) {
    std::map<std::string, std::string> folded;
    for (const auto& [path, bytes] : files) {
        if (!folded.emplace(upper_case(path), bytes).second) {
            clashes->push_back(upper_case(path));
        }
    }
    return folded;
}

std::array<std::string, 25> expected_screen(const Scenario& scenario) {
    std::array<std::string, 25> screen;
    screen.fill(std::string(80, ' '));
    for (const ScreenText& text : scenario.screen) {
        // Positions count from 1, indexes from 0. A text must end by column 80: ten characters at
        // column 75 would replace the last six cells and leave a row of 84 bytes. Where texts
        // overlap, the later one wins.
        screen[text.row - 1].replace(text.column - 1, text.text.size(), text.text);
    }
    return screen;
}

void expect_outcome(const Scenario& scenario, const ScenarioOutcome& outcome) {
    for (size_t run = 0; run < outcome.return_codes.size(); ++run) {
        EXPECT_EQ(outcome.return_codes[run], scenario_return_code) << "run " << run + 1;
    }
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(outcome.name_clashes.empty())
        << "two host files for one DOS name: " << outcome.name_clashes.front();

    std::map<std::string, std::string> expected;
    for (const ScenarioFile& file : scenario.after) {
        expected[upper_case(file.path)] = file.bytes;
    }
    // The recorder's files are dropped because a scenario's list of files afterwards does not name
    // them.
    std::map<std::string, std::string> actual;
    for (const auto& [name, bytes] : outcome.files) {
        if (!is_recorder_file(name)) {
            actual[name] = bytes;
        }
    }
    EXPECT_EQ(file_differences(expected, actual), "") << "files afterwards";

    const std::array<std::string, 25> screen = expected_screen(scenario);
    EXPECT_EQ(outcome.screen, screen)
        << "expected:" << numbered_screen(screen) << "shown:" << numbered_screen(outcome.screen);
    // The text's row counts from 1 and the cursor's from 0, so the row number of a text in row 12
    // is already the index of the row below it. With no texts there is no last one to go by.
    if (outcome.cursor.has_value() && !scenario.screen.empty()) {
        // After the last text's LF CR: the start of the next row, from 0.
        EXPECT_EQ(*outcome.cursor, std::make_pair(scenario.screen.back().row, 0)) << "cursor";
    }

    // Without a log the list stays empty, so a scenario that expects RENAME calls fails and one
    // that expects none passes.
    std::vector<std::string> tails;
    if (outcome.record_log.has_value()) {
        std::vector<LaunchRecord> records;
        std::string error;
        EXPECT_TRUE(parse_record_log(*outcome.record_log, &records, &error)) << error;
        for (const LaunchRecord& record : records) {
            tails.push_back(record.tail);
        }
    }
    EXPECT_EQ(tails, scenario.renames) << "tails the recording RENAME received";
}

namespace {

// Keys of the second and later runs travel in the case folder and are moved
// to the case's output folder before the first run.
std::string key_file(size_t run) {
    // `run` counts from 0 and the name from 1: the second run's keys are in RUN2.KEY. The first
    // run has no such file, as its keys travel in the DosCase.
    return "RUN" + std::to_string(run + 1) + ".KEY";
}

constexpr char low_memory_log[] = "LOWMEM.LOG";

}  // namespace

int least_dos_block_paragraphs() {
    // The map is read once per process. If the lambda throws, the static stays unset and the next
    // call tries again.
    static const int least = [] {
        const std::string map = read_file(CERTMENU_DOS_DIR "/CERTMENU.COM.map");
        // The value stands before its symbol in the map, hence the search backwards for "0x". Up
        // to 16 characters after it are parsed, stopping at the first that is no hex digit: 0x1a0
        // gives 416.
        const size_t symbol = map.find("__least_block_paragraphs");
        const size_t value = map.rfind("0x", symbol);
        if (symbol == std::string::npos || value == std::string::npos) {
            throw std::runtime_error("no __least_block_paragraphs in CERTMENU.COM.map");
        }
        return std::stoi(map.substr(value + 2, 16), nullptr, 16);
    }();
    return least;
}

// Needs at least one run, as it takes the keys of the first without a check.
DosCase scenario_dos_case(const Scenario& scenario, ScenarioFolder* folder) {
    DosCase dos;
    dos.folder = folder->path();
    dos.keys = scenario.runs.front().keys;
    if (scenario.no_comspec) {
        dos.environment = {"COMSPEC="};
    }
    // Copying to $OUT and deleting here keeps the key files out of the folder that the program
    // works in and that is compared afterwards.
    for (size_t run = 1; run < scenario.runs.size(); ++run) {
        folder->add(key_file(run), scenario.runs[run].keys);
        dos.commands.push_back("COPY " + key_file(run) + " $OUT >NUL");
        dos.commands.push_back("DEL " + key_file(run));
    }
    for (size_t run = 0; run < scenario.runs.size(); ++run) {
        if (scenario.runs[run].recorder) {
            dos.commands.push_back("COPY $BIN\\RECORD.COM RENAME.COM >NUL");
        }
        const std::string keys = scenario.keys_from_null ? std::string("NUL")
                                 : run == 0              ? std::string("$KEYS")
                                                         : "$OUT\\" + key_file(run);
        // Only the last run goes through LOWMEM; earlier ones start normally. With a least of 1000
        // paragraphs and a spare of -1, the block asked for is 999.
        if (run + 1 == scenario.runs.size() && scenario.block_spare.has_value()) {
            const int block = least_dos_block_paragraphs() + *scenario.block_spare;
            dos.commands.push_back("$BIN\\LOWMEM $OUT\\" + std::string(low_memory_log) + " " +
                                   std::to_string(block) + " $BIN\\CERTMENU.COM < " + keys);
        } else {
            dos.commands.push_back("$BIN\\CERTMENU < " + keys);
        }
    }
    for (const ScenarioFile& file : scenario.start) {
        if (file.attributes != 0) {
            dos.attributes[file.path] = file.attributes;
        }
    }
    return dos;
}

ScenarioOutcome scenario_dos_outcome(const Scenario& scenario, const DosCaseResult& result) {
    ScenarioOutcome outcome;
    outcome.return_codes = {result.return_code};  // of the last run
    // A mounted host folder keeps the host's spelling: fold it as DOS does.
    outcome.files = fold_names(result.files, &outcome.name_clashes);
    outcome.screen = result.screen;
    outcome.cursor = std::make_pair(result.cursor_row, result.cursor_column);
    const auto log = result.outputs.find("RECORD.LOG");
    if (log != result.outputs.end()) {
        outcome.record_log = log->second;
    }
    if (scenario.block_spare.has_value()) {
        // LOWMEM's log: the block given, the launch's error, the program's
        // return code word and the memory chain's state, in hex.
        std::map<char, int> values;
        const auto found = result.outputs.find(low_memory_log);
        // A missing log reads as no lines, so the count check below fails instead of the lookup.
        std::istringstream lines(found == result.outputs.end() ? "" : found->second);
        for (std::string line; std::getline(lines, line);) {
            // A line is a letter, a blank and four hex digits: "L 01A0" stores 416 under L. Taking
            // just four characters leaves out a CR at the end.
            if (line.size() >= 6 && line[1] == ' ') {
                values[line[0]] = std::stoi(line.substr(2, 4), nullptr, 16);
            }
        }
        // The count must be checked before the lookups below, since each operator[] on an absent
        // letter would insert a zero.
        EXPECT_EQ(values.size(), 4u)
            << "LOWMEM.LOG: " << printable(found == result.outputs.end() ? "" : found->second);
        EXPECT_EQ(values['L'], least_dos_block_paragraphs() + *scenario.block_spare)
            << "the block the program was given";
        EXPECT_EQ(values['E'], 0) << "the launch's error code";
        EXPECT_EQ(values['C'], 0) << "the memory chain after the run (a DOS error code)";
        // Replaces the code set at the top. The low byte is the program's own code, while DOS puts
        // the way it ended in the high byte: 0103h gives 3.
        outcome.return_codes = {values['R'] & 0xFF};
    }
    return outcome;
}

// The expected renames stay empty while the recorder is present, so a single call of RENAME fails
// the case. Fields not set here, such as block_spare and keys_from_null, keep their defaults
// whatever the source scenario has.
Scenario entry_zero_variant(const Scenario& scenario) {
    Scenario variant;
    variant.name = "entry_0_from_start_of_" + scenario.name;
    variant.start = scenario.start;
    variant.no_comspec = scenario.no_comspec;
    variant.runs = {{"0\r", true}};
    variant.after = scenario.start;
    variant.screen = {{1, 1, expected_closing_line}};
    // Entry 0 touches no file, read-only or not.
    variant.read_only_ignored = Scenario::Ending{variant.after, variant.screen};
    return variant;
}

bool uses_attributes(const Scenario& scenario) {
    for (const ScenarioFile& file : scenario.start) {
        if (file.attributes != 0) {
            return true;
        }
    }
    return false;
}
