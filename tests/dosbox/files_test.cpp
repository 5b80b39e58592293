// The file operations in DOSBox, through the DOS test drivers: the search
// and mapping tables as the host tests run them, and copies made by DOS.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <list>
#include <string>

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

std::string varied_bytes(size_t count) {
    std::string bytes;
    uint32_t state = 12345;
    for (size_t i = 0; i < count; ++i) {
        state = state * 1103515245u + 12345u;
        bytes += static_cast<char>(state >> 16);
    }
    return bytes;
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
        EXPECT_EQ(found[i].second, rows[i].matches) << "pattern \"" << rows[i].pattern << "\"";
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

// Bytes of every value, a file larger than one 64 KiB buffer, a small
// buffer, the console, and no buffer at all (the driver took the memory).
TEST_F(DosboxFiles, CopiesMadeByDos) {
    REQUIRE_DOSBOX(false);
    const std::string small = varied_bytes(300);
    const std::string large = varied_bytes(200000);
    const std::string medium = varied_bytes(70000);
    struct Copy {
        std::string bytes;
        std::string command;
    };
    const Copy copies[] = {
        {small, "$BIN\\COPYDRV SOURCE.BIN DEST.BIN"},
        {large, "$BIN\\COPYDRV SOURCE.BIN DEST.BIN"},
        {medium, "$BIN\\COPYDRV SOURCE.BIN DEST.BIN 100"},
        {"A NOTE FOR THE SCREEN", "$BIN\\COPYDRV SOURCE.BIN CON"},
        {small, "$BIN\\COPYDRV SOURCE.BIN DEST.BIN 0"},
    };
    std::vector<DosboxCase> cases;
    for (const Copy& copy : copies) {
        DosboxCase run_case;
        run_case.folder = new_folder();
        write_file(run_case.folder + "/SOURCE.BIN", copy.bytes);
        write_file(run_case.folder + "/DEST.BIN", "old destination");
        run_case.commands = {copy.command};
        cases.push_back(run_case);
    }
    const DosboxRun run = run_dosbox(cases);
    ASSERT_FALSE(run.timed_out) << run.log;
    ASSERT_EQ(run.cases.size(), cases.size());
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(copies[i].command + " of " + std::to_string(copies[i].bytes.size()));
        EXPECT_EQ(run.cases[i].return_code, 0);
        EXPECT_TRUE(run.cases[i].files.at("DEST.BIN") == copies[i].bytes);
        EXPECT_EQ(run.cases[i].files.at("SOURCE.BIN").size(), copies[i].bytes.size());
    }

    const DosboxCaseResult& console = run.cases[3];
    EXPECT_EQ(console.return_code, 0);
    EXPECT_TRUE(screen_shows(console, copies[3].bytes));
    EXPECT_EQ(console.files.size(), 2u);  // no file made for CON
    EXPECT_EQ(console.files.at("DEST.BIN"), "old destination");

    const DosboxCaseResult& no_memory = run.cases[4];
    EXPECT_EQ(no_memory.return_code, 1);
    EXPECT_TRUE(screen_shows(no_memory, "*** ERROR ***  Insufficient memory"));
    EXPECT_EQ(no_memory.files.at("DEST.BIN"), "old destination");
}

}  // namespace
