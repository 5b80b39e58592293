// Lookup of environment variables in the block start-up keeps.
#include "launch/environment.h"

#include "launch/launch_fixture.h"

namespace {

std::string value_at(uint16_t offset) {
    std::string value;
    for (char c; (c = environment_char(offset)) != 0; ++offset) {
        value += c;
    }
    return value;
}

class Environment : public LaunchTest {};

TEST_F(Environment, FindsTheFirstEntryOfThatNameInAnyCase) {
    const struct {
        std::vector<std::string> entries;
        const char* name;
        bool found;
        const char* value;
    } cases[] = {
        {{"comspec=C:\\CMD.COM"}, "COMSPEC", true, "C:\\CMD.COM"},
        {{"PATH=C:\\DOS"}, "path", true, "C:\\DOS"},
        {{"PATHX=C:\\X", "PATH=C:\\DOS"}, "PATH", true, "C:\\DOS"},
        {{"PAT=C:\\X", "PATH=C:\\DOS", "PATH=C:\\LATER"}, "PATH", true, "C:\\DOS"},
        {{"PATH=", "COMSPEC=Z:\\COMMAND.COM"}, "PATH", true, ""},
        {{"A=1", "B=2"}, "PATH", false, ""},
        // An entry without "=" that the name runs through ends the search.
        {{"PATH", "PATH=C:\\DOS"}, "PATH", false, ""},
        {{"PA", "PATH=C:\\DOS"}, "PATH", false, ""},
        // One that differs from the name before its end is passed over.
        {{"XYZ", "PATH=C:\\DOS"}, "PATH", true, "C:\\DOS"},
    };
    for (const auto& test : cases) {
        use_environment(test.entries);
        const EnvValue result = find_env_var(test.name);
        const std::string label = test.entries.front() + " / " + test.name;
        EXPECT_EQ(result.found, test.found) << label;
        EXPECT_EQ(value_at(result.offset), test.value) << label;
    }
}

}  // namespace
