// File search on the host platform: the shared pattern table, a search that
// continues after other operations moved the transfer address.
#include <string.h>

#include "cases/search_cases.h"
#include "files/mapping.h"
#include "files/search.h"
#include "support/host_folder.h"

namespace {

// The matches of one pattern in the drivers' form, sorted.
std::vector<std::string> run_search(const std::string& pattern) {
    std::vector<std::string> matches;
    for (bool found = find_first_file(pattern.c_str()); found; found = find_next_file()) {
        char position[3];
        snprintf(position, sizeof position, "%02X", search_state.name_position);
        matches.push_back(std::string(position) +
                          (search_state.from_directory_retry ? " 1 " : " 0 ") +
                          escape_text(search_state.result_path));
    }
    std::sort(matches.begin(), matches.end());
    return matches;
}

class FileSearch : public HostFolder {
  protected:
    void SetUp() override {
        HostFolder::SetUp();
        lay_out_search_fixture(folder_, false);
    }
};

TEST_F(FileSearch, PatternTable) {
    for (const SearchCase& row : search_cases()) {
        if (row.runs_on == RunsOn::Dos) {
            continue;
        }
        SCOPED_TRACE("pattern \"" + row.pattern + "\"");
        FindRecord elsewhere;
        dos_set_transfer_address(&elsewhere);
        host_clear_faults();
        EXPECT_EQ(run_search(row.pattern), row.matches);
        EXPECT_EQ(host_call_count(HostCall::FindFirst), row.searches);
        EXPECT_EQ(dos_get_transfer_address(), &search_state.find_record);
    }
}

// Between two matches the caller may search elsewhere and map a destination
// name (which probes with its own record): the search still goes on.
TEST_F(FileSearch, ContinuesAfterTheTransferAddressMoved) {
    ASSERT_TRUE(find_first_file("SUB"));
    const std::string first_match = search_state.result_path;
    EXPECT_TRUE(search_state.from_directory_retry);

    FindRecord other;
    dos_set_transfer_address(&other);
    ASSERT_FALSE(dos_find_first("exhibit.?", attribute_normal).failed);
    const std::string other_first = other.name;
    FindRecord before;
    memcpy(&before, &search_state.find_record, sizeof before);
    EXPECT_STREQ(map_destination_name("ONLYDIRS", search_state.result_path),
                 ("ONLYDIRS\\" + first_match.substr(4)).c_str());
    EXPECT_EQ(dos_get_transfer_address(), &other);
    EXPECT_EQ(memcmp(&before, &search_state.find_record, sizeof before), 0);

    ASSERT_TRUE(find_next_file());
    EXPECT_EQ((std::set<std::string>{first_match, search_state.result_path}),
              (std::set<std::string>{"SUB\\A.TXT", "SUB\\B.TXT"}));
    EXPECT_FALSE(find_next_file());
    // The other search was left where it was.
    dos_set_transfer_address(&other);
    ASSERT_FALSE(dos_find_next().failed);
    EXPECT_EQ((std::set<std::string>{other_first, other.name}),
              (std::set<std::string>{"EXHIBIT.1", "EXHIBIT.2"}));
}

}  // namespace
