// The menu and its selection loop, run as the whole program in a child.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <string>

#include "support/program_run.h"
#include "support/screen_texts.h"
#include "support/temporary_folder.h"

namespace {

const std::string prompt = "Please enter your selection:";

std::string at_column(int column, const std::string& text) {
    std::string row(80, ' ');
    row.replace(static_cast<size_t>(column), text.size(), text);
    return row;
}

class MenuTest : public ::testing::Test {
  protected:
    void SetUp() override { folder_ = make_temporary_folder("menu"); }
    void TearDown() override { remove_temporary_folder(folder_); }

    void add_file(const std::string& name) {
        std::ofstream(folder_ + "/" + name) << name << " of the menu test\r\n";
    }

    std::string folder_;
};

TEST_F(MenuTest, InvalidEntryIsAnsweredBelowTheMenu) {
    struct Case {
        std::string keys;
        // Row 22 after the prompt. The input ends at the next prompt, as
        // Ctrl-C would end it, and DOS shows ^C over the last echo.
        std::string after_prompt;
    };
    const Case cases[] = {
        // The whole line is compared: no blanks trimmed, no number read.
        {"5\r", "^C"},
        {"00\r", "^C"},
        {"0 \r", "^C"},
        {" 0\r", "^C"},
        {"a\r", "^C"},
        {"\r", "^C"},
        // Nothing is blanked between attempts: the longer first entry stays
        // visible behind the second.
        {"12345\r6\r", "^C345"},
    };
    std::array<std::string, 25> expected;
    expected.fill(std::string(80, ' '));
    for (const ExpectedLine& line : expected_menu_lines) {
        expected[line.row] = at_column(4, line.text);
    }
    expected[23] = at_column(9, expected_invalid_entry);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.keys));
        const ProgramRun run = run_program(folder_, c.keys);
        ASSERT_TRUE(run.terminated);
        expected[21] = at_column(4, prompt + c.after_prompt);
        for (int row = 0; row < 25; ++row) {
            EXPECT_EQ(run.screen[row], expected[row]) << "row " << row;
        }
    }
}

TEST_F(MenuTest, EntryZeroLeavesTheClosingLineAloneAtTheTop) {
    struct Case {
        const char* name;
        std::string keys;
    };
    const Case cases[] = {
        {"zero", "0\r"},
        // None of these is valid: no blanks trimmed, whole string compared.
        {"invalid entries first", "00\r 2\r2 \ra\r\r0\r"},
        {"127 characters first", std::string(127, '1') + "\r0\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = run_program(folder_, c.keys);
        ASSERT_TRUE(run.terminated);
        EXPECT_EQ(run.return_code, 0);
        EXPECT_EQ(run.bells, 0);
        EXPECT_EQ(run.screen[0], at_column(0, expected_closing_line));
        for (int row = 1; row < 25; ++row) {
            EXPECT_EQ(run.screen[row], std::string(80, ' ')) << "row " << row;
        }
        EXPECT_EQ(run.cursor_row, 1);
        EXPECT_EQ(run.cursor_column, 0);
    }
}

TEST_F(MenuTest, LineOf127CharactersIsTakenWhole) {
    // DOS takes 127 characters and rings the bell at a 128th: the buffers
    // hold the longest line and no more.
    for (const int typed : {127, 128}) {
        SCOPED_TRACE(typed);
        const ProgramRun run = run_program(folder_, std::string(typed, 'x') + "\r");
        ASSERT_TRUE(run.terminated);
        EXPECT_EQ(run.bells, typed - 127);
        // The echo runs from after the prompt to the end of row 22 and on
        // through row 23 but its last column; the answer follows at row 24.
        const size_t prompt_end = 4 + prompt.size();
        EXPECT_EQ(run.screen[21].substr(prompt_end + 2), std::string(80 - prompt_end - 2, 'x'));
        EXPECT_EQ(run.screen[22], std::string(79, 'x') + " ");
        EXPECT_EQ(run.screen[23], at_column(9, expected_invalid_entry));
    }
}

TEST_F(MenuTest, EntriesOneToThreeEndWithTheClosingLineAtRow20) {
    add_file("kepCERT.DAT");
    add_file("exhibit.1");
    add_file("exhibit.2");
    for (const char* entry : {"1\r", "2\r", "3\r"}) {
        SCOPED_TRACE(entry);
        const ProgramRun run = run_program(folder_, entry);
        ASSERT_TRUE(run.terminated);
        EXPECT_EQ(run.return_code, 0);
        EXPECT_EQ(run.screen[19], at_column(4, expected_closing_line));
    }
}

// Keys redirected from a file: a read-ahead that fails, at the first
// prompt or the second, is no end of the input; DOS's line input then
// reads the line.
TEST_F(MenuTest, FailedReadAheadOfRedirectedKeysIsNoEnd) {
    add_file("kepCERT.DAT");
    add_file("exhibit.1");
    add_file("exhibit.2");
    for (const int failing : {1, 2}) {
        SCOPED_TRACE(failing);
        RunOptions options;
        options.keys_redirected = true;
        options.faults = {{HostCall::ReadNear, failing, 5}};
        const ProgramRun run = run_program(folder_, "5\r2\r", options);
        ASSERT_TRUE(run.terminated);
        EXPECT_EQ(run.call_counts[static_cast<int>(HostCall::ReadNear)], 2);
        EXPECT_EQ(run.return_code, 0);
        EXPECT_EQ(run.screen[19], at_column(4, expected_closing_line));
    }
}

}  // namespace
