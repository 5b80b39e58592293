// Destination-name mapping on the host platform: the shared table.
#include "files/mapping.h"
#include "cases/mapping_cases.h"
#include "support/host_folder.h"

namespace {

// Checks every row of the shared mapping table against one fixture, laid out in the inherited
// folder_ once the base SetUp has run.
class DestinationName : public HostFolder {
  protected:
    void SetUp() override {
        HostFolder::SetUp();
        lay_out_mapping_fixture(folder_);
    }
};

TEST_F(DestinationName, MappingTable) {
    for (const MappingCase& row : mapping_cases()) {
        SCOPED_TRACE("pattern \"" + row.pattern + "\", source \"" + row.source + "\"");
        const char* mapped = map_destination_name(row.pattern.c_str(), row.source.c_str());
        if (row.refused) {
            EXPECT_EQ(mapped, nullptr);
        } else {
            // Ends the test on null, leaving later rows unchecked, since the std::string below
            // must not be built from a null pointer.
            ASSERT_NE(mapped, nullptr);
            EXPECT_EQ(std::string(mapped), row.mapped);
        }
    }
}

}  // namespace
