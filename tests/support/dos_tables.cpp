// The shared tables under DOS, written once for every DOS runner (see
// dos_tables.h).
#include "support/dos_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <sstream>

#include "cases/mapping_cases.h"
#include "cases/scenario_table.h"
#include "cases/seam_checks.h"
#include "dos/dos.h"
#include "support/record_log.h"
#include "support/runner_tools.h"
#include "support/test_text.h"

namespace {

// Dates and times of a copy's folder where the platform keeps them: the
// destination's differs from the source's.
const DosStamp source_stamp = {1999, 7, 4, 12, 34, 56};
// Each field differs from the source's, and the seconds are even: an odd value would be rounded by
// DOS's 2-second steps and fail the equality check in expect_copy_table.
const DosStamp destination_stamp = {2005, 5, 5, 5, 5, 4};

// A file that was never written reads as empty text, the same as an empty file. Callers need no
// check of their own before parsing, and the failure shows up in what they expect of the parsed
// text.
std::string output_of(const DosCaseResult& result, const std::string& name) {
    const auto file = result.outputs.find(name);
    return file == result.outputs.end() ? "" : file->second;
}

// Searches row by row, so a text that wraps from column 80 onto the next row is not found.
bool screen_shows(const DosCaseResult& result, const std::string& text) {
    for (const std::string& row : result.screen) {
        if (row.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// An absent program is reported with EXPECT, since gtest's ASSERT macros cannot be used in a
// function that returns a value. The caller therefore goes on and builds its cases with empty
// bytes.
std::string recorder_bytes() {
    const std::string bytes = dos_program_bytes("RECORD.COM");
    EXPECT_FALSE(bytes.empty()) << "no RECORD.COM in " << CERTMENU_DOS_DIR;
    return bytes;
}

}  // namespace

// Both checks are non-fatal, so the caller carries on after a failure. One that must not judge an
// unfinished case has to test `completed` itself, as expect_scenario_results does.
void expect_completed(const DosCaseResult& result, const std::string& log) {
    EXPECT_FALSE(result.timed_out) << "stopped at its time limit";
    EXPECT_TRUE(result.completed) << (result.timed_out ? "stopped at its time limit"
                                                       : "no screen dump")
                                  << "; the screen:" << numbered_rows(result) << log;
}

DosCase seam_dos_case() {
    DosCase seam;
    seam.keys = "hello\rabc\r";
    seam.commands = {"$BIN\\SEAMTEST $OUT\\SEAM.LOG < $KEYS"};
    return seam;
}

DosCase record_dos_case() {
    DosCase record;
    record.environment = {"CERTTEST=two words"};
    // Both runs log to the same RECORD.LOG, which expect_record_runs reads as two records in this
    // order: the run with a tail first, the bare one second.
    record.commands = {"$BIN\\RECORD a.txt C:X.Y/Z", "$BIN\\RECORD"};
    return record;
}

void expect_seam_checks(const DosCaseResult& checks, const DosPlatform& platform) {
    EXPECT_EQ(checks.return_code, 0);
    // Fatal, because at() below would throw if the log were not there.
    ASSERT_EQ(checks.outputs.count("SEAM.LOG"), 1u);
    std::istringstream lines(checks.outputs.at("SEAM.LOG"));
    std::vector<std::string> passed;
    for (std::string line; std::getline(lines, line);) {
        // getline splits at the line feed and leaves the carriage return. On an empty line, or one
        // of carriage returns alone, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
        // whole line is erased.
        line.erase(line.find_last_not_of("\r") + 1);
        // The two notes are sorted out before the " ok" test because they report a finding, not a
        // pass. A stamp_kept line is held to "yes" on a platform that keeps set stamps and falls
        // through to the printing branch on the others.
        const bool stamp_note = line.rfind("stamp_kept ", 0) == 0;
        if (stamp_note && platform.keeps_set_stamps) {
            EXPECT_EQ(line, "stamp_kept yes");
        } else if (stamp_note || line.rfind("dta_after_launch ", 0) == 0) {
            // What DOS does, not what the layer does.
            std::cout << platform.name << ": " << line << "\n";
        } else if (line.size() > 3 && line.compare(line.size() - 3, 3, " ok") == 0) {
            passed.push_back(line.substr(0, line.size() - 3));
        } else {
            ADD_FAILURE() << line;
        }
    }
    // Compares names and order, so a check that was left out, repeated or moved fails here even
    // though each line that was printed ended in " ok".
    EXPECT_EQ(passed, seam_checks);
    EXPECT_TRUE(checks.files.empty()) << "SEAMTEST left files behind";
}

void expect_record_runs(const DosCaseResult& recorded, const DosPlatform& platform) {
    EXPECT_EQ(recorded.return_code, 0);
    std::vector<LaunchRecord> records;
    std::string error;
    ASSERT_TRUE(parse_record_log(output_of(recorded, "RECORD.LOG"), &records, &error)) << error;
    // Fatal, since records[0] and records[1] are indexed below.
    ASSERT_EQ(records.size(), 2u);  // the second run appended
    EXPECT_EQ(records[0].program, "C:\\BIN\\RECORD.COM");
    // The count takes in the leading blank but not the closing carriage return: 1 + 5 for "a.txt",
    // 1 for the blank, 7 for "C:X.Y/Z" make 14.
    EXPECT_EQ(records[0].tail_length, 14);
    EXPECT_EQ(records[0].tail, " a.txt C:X.Y/Z\r");
    // The shell parses the FCBs as DOS does: a drive letter is its number.
    EXPECT_EQ(records[0].first_fcb, std::string("\0A       TXT", 12));
    // Drive C is 3. The name ends at the slash, so the Z after it appears in the tail but not
    // here.
    EXPECT_EQ(records[0].second_fcb, std::string("\3X       Y  ", 12));
    EXPECT_EQ(records[1].tail_length, 0);
    EXPECT_EQ(records[1].tail, "\r");
    EXPECT_EQ(records[1].first_fcb, std::string("\0           ", 12));
    const auto& environment = records[0].environment;
    EXPECT_NE(std::find(environment.begin(), environment.end(), "CERTTEST=two words"),
              environment.end());
    EXPECT_NE(
        std::find(environment.begin(), environment.end(), "COMSPEC=" + platform.launch.interpreter),
        environment.end());
    EXPECT_GT(records[0].largest_free_block, 0x1000);
}

// The host folders belong to `folders` and go when it does, so the caller has to keep the list
// until the cases have been run.
std::vector<DosCase> child_dos_cases(const std::vector<ChildCase>& rows, CaseFolders* folders) {
    const std::string recorder = recorder_bytes();
    std::vector<DosCase> cases;
    for (const ChildCase& row : rows) {
        cases.push_back(child_dos_case(row, folders->emplace_back("dos-child").path(), recorder));
    }
    return cases;
}

int kept_paragraphs() {
    return kept_paragraphs_from_map();
}

void expect_child_table(const std::vector<ChildCase>& rows,
                        const std::vector<DosCaseResult>& results) {
    const int kept = kept_paragraphs();
    // A missing link map gives -1, which would make the memory figures of every row meaningless,
    // so the table stops here with one failure.
    ASSERT_GT(kept, 0) << "no __stack_start in CERTMENU.COM.map";
    ASSERT_EQ(results.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        expect_child_outcome(rows[i], results[i], kept);
    }
}

std::vector<DosCase> launch_dos_cases(const std::vector<LaunchCase>& rows, CaseFolders* folders) {
    const std::string recorder = recorder_bytes();
    std::vector<DosCase> cases;
    for (const LaunchCase& row : rows) {
        DosCase test;
        test.folder = folders->emplace_back("dos-launch").path();
        lay_out_launch_case(row, test.folder, recorder);
        test.environment = row.environment;  // $HERE is the runner's
        test.commands = {"$BIN\\RUNDRV $OUT\\RUN.TXT < $KEYS"};
        for (const LaunchCommand& command : row.commands) {
            // Nothing is put between name and tail, so a tail that should start with a blank has
            // to bring it along.
            test.keys += command.name + command.tail + "\r\n";
        }
        cases.push_back(test);
    }
    return cases;
}

void expect_launch_table(const std::vector<LaunchCase>& rows,
                         const std::vector<DosCaseResult>& results, const std::string& log) {
    ASSERT_EQ(results.size(), rows.size());
    for (size_t number = 0; number < rows.size(); ++number) {
        const LaunchCase& row = rows[number];
        const DosCaseResult& result = results[number];
        SCOPED_TRACE(row.name);
        expect_completed(result, log);
        EXPECT_EQ(result.return_code, 0) << "RUNDRV failed";

        LaunchOutcome outcome;
        // The row's index is taken as the case's place in the batch. The launch cases must
        // therefore be run in table order from the start of a batch, or the folder names here
        // would not match those the programs saw.
        const std::string here = dos_case_folder(number);
        for (const std::string& entry : row.environment) {
            outcome.environment.push_back(with_launch_here(entry, here));
        }
        EXPECT_TRUE(parse_rundrv_output(output_of(result, "RUN.TXT"), &outcome.commands))
            << output_of(result, "RUN.TXT");
        std::string error;
        EXPECT_TRUE(parse_record_log(output_of(result, "RECORD.LOG"), &outcome.children, &error))
            << error;
        for (LaunchRecord& child : outcome.children) {
            // A program in the case folder is cut to its path within it: with C:\CASE01 as the
            // folder, C:\CASE01\SUB\A.COM becomes SUB\A.COM. Programs elsewhere keep their full
            // path. The added backslash stops a folder whose name merely begins the same from
            // matching.
            if (child.program.rfind(here + "\\", 0) == 0) {
                child.program.erase(0, here.size() + 1);
            }
        }
        outcome.files = result.files;
        outcome.screen.assign(result.screen.begin(), result.screen.end());
        expect_launch_outcome(row, outcome);
    }
}

DosCase search_dos_case(const std::string& folder, std::vector<SearchCase>* rows) {
    DosCase search;
    search.folder = folder;
    lay_out_search_fixture(search.folder, true);
    search.attributes = {{"HIDDEN.TXT", attribute_hidden}, {"READONLY.TXT", attribute_read_only}};
    for (const SearchCase& row : search_cases()) {
        if (row.runs_on != RunsOn::Host) {
            // Row and key line are added together, so answer i belongs to rows[i]. This holds when
            // `rows` comes in empty, as rows already there would have no key line.
            rows->push_back(row);
            search.keys += row.pattern + "\r\n";
        }
    }
    search.commands = {"$BIN\\FINDDRV $OUT\\FIND.TXT < $KEYS"};
    return search;
}

void expect_search_table(const std::vector<SearchCase>& rows, const DosCaseResult& result,
                         const DosPlatform& platform) {
    EXPECT_EQ(result.return_code, 0);
    const auto found = parse_search_output(output_of(result, "FIND.TXT"));
    ASSERT_EQ(found.size(), rows.size()) << output_of(result, "FIND.TXT");
    for (size_t i = 0; i < rows.size(); ++i) {
        // Rows without a DOSBox answer of their own fall back to the common one.
        const auto& expected = platform.search_as_dosbox
                                   ? rows[i].dosbox_matches.value_or(rows[i].matches)
                                   : rows[i].matches;
        EXPECT_EQ(found[i].first, escape_text(rows[i].pattern));
        EXPECT_EQ(found[i].second, expected) << "pattern \"" << rows[i].pattern << "\"";
    }
}

DosCase mapping_dos_case(const std::string& folder) {
    DosCase mapping;
    mapping.folder = folder;
    lay_out_mapping_fixture(mapping.folder);
    for (const MappingCase& row : mapping_cases()) {
        // The tab parts pattern from source, and one line is sent per row, so that the answers can
        // be matched to the rows by position.
        mapping.keys += row.pattern + "\t" + row.source + "\r\n";
    }
    mapping.commands = {"$BIN\\MAPDRV $OUT\\MAP.TXT < $KEYS"};
    return mapping;
}

void expect_mapping_table(const DosCaseResult& result) {
    const std::vector<MappingCase> rows = mapping_cases();
    EXPECT_EQ(result.return_code, 0);
    const std::vector<std::string> lines = output_lines(output_of(result, "MAP.TXT"));
    ASSERT_EQ(lines.size(), rows.size()) << output_of(result, "MAP.TXT");
    for (size_t i = 0; i < rows.size(); ++i) {
        // A refusal is "-" alone and a result begins with "= ", which keeps a name mapped to
        // nothing ("= ") apart from a refused one.
        EXPECT_EQ(lines[i], rows[i].refused ? "-" : "= " + escape_text(rows[i].mapped))
            << "pattern \"" << rows[i].pattern << "\", source \"" << rows[i].source << "\"";
    }
}

std::vector<DosCase> copy_dos_cases(const std::vector<CopyCase>& rows, CaseFolders* folders,
                                    const DosPlatform& platform) {
    std::vector<DosCase> cases;
    for (const CopyCase& row : rows) {
        DosCase copy;
        copy.folder = folders->emplace_back("dos-copy").path();
        write_file(copy.folder + "/SOURCE.BIN", row.bytes);
        write_file(copy.folder + "/DEST.BIN", old_destination);
        if (platform.keeps_set_stamps) {
            copy.stamps = {{"SOURCE.BIN", source_stamp}, {"DEST.BIN", destination_stamp}};
        }
        copy.commands = {row.command};
        cases.push_back(copy);
    }
    return cases;
}

void expect_copy_table(const std::vector<CopyCase>& rows, const std::vector<DosCaseResult>& results,
                       const DosPlatform& platform) {
    ASSERT_EQ(results.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const CopyCase& row = rows[i];
        const DosCaseResult& copy = results[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(copy.return_code, row.return_code);
        // Exactly the two files laid out at the start: a leftover temporary file fails here, also
        // after a copy that did not succeed.
        EXPECT_EQ(copy.files.size(), 2u);
        if (copy.files.count("SOURCE.BIN") == 0 || copy.files.count("DEST.BIN") == 0) {
            ADD_FAILURE() << "SOURCE.BIN or DEST.BIN is gone";
            continue;
        }
        const std::string& destination = copy.files.at("DEST.BIN");
        // Compared inside EXPECT_TRUE so that a mismatch does not print the contents of whole
        // files.
        EXPECT_TRUE(copy.files.at("SOURCE.BIN") == row.bytes);
        EXPECT_TRUE(destination == (row.copied ? row.bytes : old_destination))
            << destination.size() << " bytes";
        if (platform.keeps_set_stamps) {
            EXPECT_EQ(copy.entries.at("SOURCE.BIN").stamp, source_stamp);
            // A copy takes over the source's stamp; a destination that was not replaced must still
            // have its own, just as it keeps its old bytes.
            EXPECT_EQ(copy.entries.at("DEST.BIN").stamp,
                      row.copied ? source_stamp : destination_stamp);
        }
        if (!row.screen.empty()) {
            EXPECT_TRUE(screen_shows(copy, row.screen)) << row.screen;
        }
    }
}

std::vector<DosCase> scenario_dos_cases(const std::vector<Scenario>& scenarios,
                                        std::vector<std::unique_ptr<ScenarioFolder>>* folders) {
    std::vector<DosCase> cases;
    for (const Scenario& scenario : scenarios) {
        // Held by pointer because scenario_dos_case gets the folder's address: the vector may move
        // its elements as it grows, but the folders themselves stay where they are.
        folders->push_back(std::make_unique<ScenarioFolder>(scenario.start));
        cases.push_back(scenario_dos_case(scenario, folders->back().get()));
    }
    return cases;
}

void expect_scenario_results(const std::vector<Scenario>& scenarios,
                             const std::vector<DosCaseResult>& results, const std::string& log,
                             const DosPlatform& platform) {
    ASSERT_EQ(results.size(), scenarios.size());
    for (size_t i = 0; i < scenarios.size(); ++i) {
        const Scenario scenario =
            platform.honours_read_only ? scenarios[i] : with_read_only_ignored(scenarios[i]);
        const DosCaseResult& result = results[i];
        SCOPED_TRACE(scenario.name);
        expect_completed(result, log);
        // The failure is already recorded, and comparing an unfinished run with its scenario would
        // add misleading ones. The remaining scenarios are still checked.
        if (!result.completed) {
            continue;
        }
        expect_outcome(scenario, scenario_dos_outcome(scenario, result));
        if (platform.keeps_set_stamps && !scenario.stamp_source.empty()) {
            // Entries are keyed by upper-case DOS names, so the scenario's spelling is converted
            // before the lookup.
            const auto source = result.entries.find(upper_case(scenario.stamp_source));
            const auto copy = result.entries.find("EXHIBIT.TPL");
            // Fatal because the iterators are dereferenced below; it leaves the function, so the
            // scenarios after this one go unchecked.
            ASSERT_NE(source, result.entries.end());
            ASSERT_NE(copy, result.entries.end());
            EXPECT_EQ(copy->second.stamp, source->second.stamp) << "the active template's date";
        }
    }
}
