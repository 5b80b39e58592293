// The DOS environment made from the host's, and its block in the arena.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/dos.h"
#include "host/dos/controls.h"
#include "host/internal_units.h"

namespace {

// An empty result marks an element that has no DOS form: one with bytes outside ASCII, with ';',
// which separates the elements of a DOS path, or with a backslash, which DOS would take for a
// directory separator. An absolute path gains the drive, as "/opt/x/" becomes "C:\OPT\X\" with its
// last separator kept, while the relative "bin" is only put in upper case.
TEST(Environment, PathElementsInDosForm) {
    const struct {
        const char* host;
        const char* dos;
    } cases[] = {
        {"/usr/bin", "C:\\USR\\BIN"},
        {"/", "C:\\"},
        {"/opt/x/", "C:\\OPT\\X\\"},
        {"bin", "BIN"},
        {"", ""},
        {"/home/\xc3\xa9t\xc3\xa9", ""},
        {"/a;b", ""},
        {"/a\\b", ""},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(host_path_element_to_dos(test.host), test.dos) << test.host;
    }
}

TEST(Environment, MadeFromTheHost) {
    const struct {
        const char* name;
        std::vector<const char*> host;
        std::vector<std::string> dos;
    } cases[] = {
        {"comspec added, path translated, others kept",
         {"HOME=/root", "PATH=/usr/bin::/bin",
          "LANG=fran\xc3\xa7"
          "ais",
          "lower=case"},
         {"COMSPEC=Z:\\COMMAND.COM", "HOME=/root", "PATH=C:\\USR\\BIN;C:\\BIN", "lower=case"}},
        {"the host's own comspec",
         {"comspec=C:\\DOS\\COMMAND.COM /E:512"},
         {"comspec=C:\\DOS\\COMMAND.COM /E:512"}},
        {"empty path stays empty", {"PATH="}, {"COMSPEC=Z:\\COMMAND.COM", "PATH="}},
        {"malformed entries dropped",
         {"NOEQUALS", "=value", "TAB=a\tb"},
         {"COMSPEC=Z:\\COMMAND.COM"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<char*> host;
        for (const char* entry : test.host) {
            host.push_back(const_cast<char*>(entry));
        }
        // The list ends at a null pointer, as the host's own environment does; no count is passed
        // with it.
        host.push_back(nullptr);
        EXPECT_EQ(host_environment_from(host.data()), test.dos);
    }
}

// The environment as the program reads it: through the PSP and far reads.
std::vector<std::string> program_environment() {
    const uint16_t segment = far_read_word(program_segment(), psp_environment_offset);
    std::vector<std::string> entries;
    uint16_t offset = 0;
    // An empty string ends the block, so a zero byte at offset 0 means no entries at all.
    while (far_read_byte(segment, offset) != 0) {
        std::string entry;
        while (far_read_byte(segment, offset) != 0) {
            entry += static_cast<char>(far_read_byte(segment, offset++));
        }
        ++offset;
        entries.push_back(entry);
    }
    // The offset now stands on the zero byte that ends the list, and the count word follows it.
    // With no entries the word is read at offset 1.
    EXPECT_EQ(far_read_word(segment, static_cast<uint16_t>(offset + 1)), 1);  // DOS 3 count
    return entries;
}

TEST(Environment, BlockInTheArenaKeepsWhatFits) {
    // This entry has 40005 characters and is left out, yet COMSPEC behind it still gets in: an
    // entry that does not fit is skipped and does not end the copying.
    const std::string huge = "HUGE=" + std::string(40000, 'h');
    host_set_environment({"PATH=C:\\BIN", huge, "COMSPEC=Z:\\COMMAND.COM"});
    EXPECT_EQ(program_environment(),
              (std::vector<std::string>{"PATH=C:\\BIN", "COMSPEC=Z:\\COMMAND.COM"}));

    host_set_environment({});
    EXPECT_TRUE(program_environment().empty());
}

}  // namespace
