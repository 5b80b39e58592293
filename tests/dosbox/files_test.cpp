// The file operations in DOSBox, through the DOS test drivers: the search
// and mapping tables as the host tests run them, and the copy table.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <list>
#include <string>

#include "cases/copy_cases.h"
#include "cases/mapping_cases.h"
#include "cases/search_cases.h"
#include "dos/dos.h"
#include "support/dosbox.h"
#include "support/temporary_folder.h"

namespace {

class DosboxFiles : public ::testing::Test {
  protected:
    std::string new_folder() { return folders_.emplace_back("files").path(); }

    std::list<TemporaryFolder> folders_;
};

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string output_of(const DosboxCaseResult& result, const std::string& name) {
    const auto file = result.outputs.find(name);
    return file == result.outputs.end() ? "" : file->second;
}

bool screen_shows(const DosboxCaseResult& result, const std::string& text) {
    for (const std::string& row : result.screen) {
        if (row.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// On a FAT image, so that the hidden and the read-only file have real DOS
// attributes.
TEST_F(DosboxFiles, SearchTableAsOnTheHost) {
    REQUIRE_DOSBOX(true);
    DosboxCase search;
    search.folder = new_folder();
    lay_out_search_fixture(search.folder, true);
    search.attributes = {{"HIDDEN.TXT", attribute_hidden}, {"READONLY.TXT", attribute_read_only}};
    std::vector<SearchCase> rows;
    for (const SearchCase& row : search_cases()) {
        if (row.runs_on != RunsOn::Host) {
            rows.push_back(row);
            search.keys += row.pattern + "\r\n";
        }
    }
    search.commands = {"$BIN\\FINDDRV $OUT\\FIND.TXT < $KEYS"};
    DosboxOptions options;
    options.image = true;
    const DosboxRun run = run_dosbox({search}, options);
    ASSERT_FALSE(run.timed_out) << run.log;
    ASSERT_EQ(run.cases.size(), 1u);
    EXPECT_EQ(run.cases[0].return_code, 0);
    const auto found = parse_search_output(output_of(run.cases[0], "FIND.TXT"));
    ASSERT_EQ(found.size(), rows.size()) << output_of(run.cases[0], "FIND.TXT");
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(found[i].first, escape_text(rows[i].pattern));
        EXPECT_EQ(found[i].second, rows[i].dosbox_matches.value_or(rows[i].matches))
            << "pattern \"" << rows[i].pattern << "\"";
    }
}

TEST_F(DosboxFiles, MappingTableAsOnTheHost) {
    REQUIRE_DOSBOX(false);
    DosboxCase mapping;
    mapping.folder = new_folder();
    lay_out_mapping_fixture(mapping.folder);
    const std::vector<MappingCase> rows = mapping_cases();
    for (const MappingCase& row : rows) {
        mapping.keys += row.pattern + "\t" + row.source + "\r\n";
    }
    mapping.commands = {"$BIN\\MAPDRV $OUT\\MAP.TXT < $KEYS"};
    const DosboxRun run = run_dosbox({mapping});
    ASSERT_FALSE(run.timed_out) << run.log;
    ASSERT_EQ(run.cases.size(), 1u);
    EXPECT_EQ(run.cases[0].return_code, 0);
    const std::vector<std::string> lines = output_lines(output_of(run.cases[0], "MAP.TXT"));
    ASSERT_EQ(lines.size(), rows.size()) << output_of(run.cases[0], "MAP.TXT");
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(lines[i], rows[i].refused ? "-" : "= " + escape_text(rows[i].mapped))
            << "pattern \"" << rows[i].pattern << "\", source \"" << rows[i].source << "\"";
    }
}

// The copy table. DOSBox stores no date or time set with 5701h (the runner
// cannot show DOS dates either): the copies' bytes are checked here, their
// dates and times on FreeDOS.
TEST_F(DosboxFiles, CopyTable) {
    REQUIRE_DOSBOX(false);
    const std::vector<CopyCase> rows = copy_cases();
    std::vector<DosboxCase> cases;
    for (const CopyCase& row : rows) {
        DosboxCase run_case;
        run_case.folder = new_folder();
        write_file(run_case.folder + "/SOURCE.BIN", row.bytes);
        write_file(run_case.folder + "/DEST.BIN", old_destination);
        run_case.commands = {row.command};
        cases.push_back(run_case);
    }
    const DosboxRun run = run_dosbox(cases);
    ASSERT_FALSE(run.timed_out) << run.log;
    ASSERT_EQ(run.cases.size(), cases.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const CopyCase& row = rows[i];
        const DosboxCaseResult& copy = run.cases[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(copy.return_code, row.return_code);
        EXPECT_EQ(copy.files.size(), 2u);
        EXPECT_TRUE(copy.files.at("SOURCE.BIN") == row.bytes);
        EXPECT_TRUE(copy.files.at("DEST.BIN") == (row.copied ? row.bytes : old_destination))
            << copy.files.at("DEST.BIN").size() << " bytes";
        if (!row.screen.empty()) {
            EXPECT_TRUE(screen_shows(copy, row.screen)) << row.screen;
        }
    }
}

}  // namespace
