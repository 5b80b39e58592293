// The file operations on FreeDOS, through the DOS test drivers: the search
// and mapping tables as the host and DOSBox run them, and the copy table,
// each copy with its source's DOS date and time exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <list>
#include <string>

#include "cases/copy_cases.h"
#include "cases/mapping_cases.h"
#include "cases/search_cases.h"
#include "dos/dos.h"
#include "support/freedos.h"
#include "support/temporary_folder.h"

namespace {

// Dates and times of the copy's folder: the destination's differs.
const DosStamp source_stamp = {1999, 7, 4, 12, 34, 56};
const DosStamp destination_stamp = {2005, 5, 5, 5, 5, 4};

std::string output_of(const DosCaseResult& result, const std::string& name) {
    const auto file = result.outputs.find(name);
    return file == result.outputs.end() ? "" : file->second;
}

bool screen_shows(const DosCaseResult& result, const std::string& text) {
    for (const std::string& row : result.screen) {
        if (row.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Runs the cases, each of which must end (else its screen shows why).
std::vector<DosCaseResult> run_cases(const std::vector<DosCase>& cases) {
    FreedosOptions options;
    options.parallel_starts = std::min<int>(4, static_cast<int>(cases.size()));
    const FreedosRun run = run_freedos(cases, options);
    for (size_t i = 0; i < run.cases.size(); ++i) {
        EXPECT_TRUE(run.cases[i].completed)
            << "case " << i + 1 << " did not end; its screen:" << numbered_rows(run.cases[i])
            << run.log;
    }
    return run.cases;
}

// On the disk image, so the hidden and the read-only file have their
// attributes. DOS refuses a wildcard in a path's directory part, as the
// host does (DOSBox departs).
TEST(FreedosFiles, SearchTable) {
    REQUIRE_FREEDOS();
    TemporaryFolder folder("freedos-search");
    DosCase search;
    search.folder = folder.path();
    lay_out_search_fixture(search.folder, true);
    search.attributes = {{"HIDDEN.TXT", attribute_hidden}, {"READONLY.TXT", attribute_read_only}};
    std::vector<SearchCase> rows;
    for (const SearchCase& row : search_cases()) {
        if (row.runs_on != RunsOn::Host) {
            rows.push_back(row);
            search.keys += row.pattern + "\r\n";
        }
    }
    // The row "C:" lists the root of C:, which in DOSBox holds the runner's
    // batch C:\RUN.BAT alone; here it gets one for the search.
    search.commands = {"ECHO @ECHO OFF>C:\\RUN.BAT", "$BIN\\FINDDRV $OUT\\FIND.TXT < $KEYS",
                       "DEL C:\\RUN.BAT"};
    const DosCaseResult result = run_cases({search}).at(0);
    EXPECT_EQ(result.return_code, 0);
    const auto found = parse_search_output(output_of(result, "FIND.TXT"));
    ASSERT_EQ(found.size(), rows.size()) << output_of(result, "FIND.TXT");
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(found[i].first, escape_text(rows[i].pattern));
        EXPECT_EQ(found[i].second, rows[i].matches) << "pattern \"" << rows[i].pattern << "\"";
    }
}

TEST(FreedosFiles, MappingTable) {
    REQUIRE_FREEDOS();
    TemporaryFolder folder("freedos-mapping");
    DosCase mapping;
    mapping.folder = folder.path();
    lay_out_mapping_fixture(mapping.folder);
    const std::vector<MappingCase> rows = mapping_cases();
    for (const MappingCase& row : rows) {
        mapping.keys += row.pattern + "\t" + row.source + "\r\n";
    }
    mapping.commands = {"$BIN\\MAPDRV $OUT\\MAP.TXT < $KEYS"};
    const DosCaseResult result = run_cases({mapping}).at(0);
    EXPECT_EQ(result.return_code, 0);
    const std::vector<std::string> lines = output_lines(output_of(result, "MAP.TXT"));
    ASSERT_EQ(lines.size(), rows.size()) << output_of(result, "MAP.TXT");
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(lines[i], rows[i].refused ? "-" : "= " + escape_text(rows[i].mapped))
            << "pattern \"" << rows[i].pattern << "\", source \"" << rows[i].source << "\"";
    }
}

// FreeDOS stores the date and time that 5701h sets, as DOS does: each
// copy has its source's, to the second.
TEST(FreedosFiles, CopyTableWithTheSourcesDateAndTime) {
    REQUIRE_FREEDOS();
    const std::vector<CopyCase> rows = copy_cases();
    std::list<TemporaryFolder> folders;
    std::vector<DosCase> cases;
    for (const CopyCase& row : rows) {
        DosCase copy;
        copy.folder = folders.emplace_back("freedos-copy").path();
        std::ofstream(copy.folder + "/SOURCE.BIN", std::ios::binary) << row.bytes;
        std::ofstream(copy.folder + "/DEST.BIN", std::ios::binary) << old_destination;
        copy.stamps = {{"SOURCE.BIN", source_stamp}, {"DEST.BIN", destination_stamp}};
        copy.commands = {row.command};
        cases.push_back(copy);
    }
    const std::vector<DosCaseResult> results = run_cases(cases);
    for (size_t i = 0; i < rows.size(); ++i) {
        const CopyCase& row = rows[i];
        const DosCaseResult& copy = results[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(copy.return_code, row.return_code);
        ASSERT_EQ(copy.files.size(), 2u);
        EXPECT_TRUE(copy.files.at("SOURCE.BIN") == row.bytes);
        EXPECT_EQ(copy.entries.at("SOURCE.BIN").stamp, source_stamp);
        if (row.copied) {
            EXPECT_TRUE(copy.files.at("DEST.BIN") == row.bytes)
                << copy.files.at("DEST.BIN").size() << " bytes";
            EXPECT_EQ(copy.entries.at("DEST.BIN").stamp, source_stamp);
        } else {
            EXPECT_EQ(copy.files.at("DEST.BIN"), old_destination);
            EXPECT_EQ(copy.entries.at("DEST.BIN").stamp, destination_stamp);
        }
        if (!row.screen.empty()) {
            EXPECT_TRUE(screen_shows(copy, row.screen)) << row.screen;
        }
    }
}

}  // namespace
