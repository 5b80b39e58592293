// The host program in a real terminal: the menu as tmux shows it, and the
// terminal as the program leaves it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "support/runner_required.h"
#include "support/runner_tools.h"
#include "support/screen_texts.h"
#include "support/temporary_folder.h"
#include "support/tmux.h"

namespace {

bool file_ready(const std::string& path) {
    return !read_file(path).empty();
}

class TerminalTest : public ::testing::Test {
  protected:
    void SetUp() override { folder_ = make_temporary_folder("terminal"); }
    void TearDown() override { remove_temporary_folder(folder_); }

    std::string folder_;
};

TEST_F(TerminalTest, MenuAnswersAndLeavesTheTerminalUsable) {
    REQUIRE_RUNNER(tmux_missing());
    TmuxSession session(folder_);
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.wait_for_text(0, 0, "$ ")) << session.shown();
    // The terminal's settings before and after the run, and its exit code.
    session.type(std::string("stty -g > before; ") + CERTMENU_BINARY_DIR +
                 "/certmenu; echo $? > rc; stty -g > after");

    ASSERT_TRUE(session.wait_for_text(21, 4, "Please enter your selection:")) << session.shown();
    TmuxSession::Screen screen = session.capture();
    for (const ExpectedLine& line : expected_menu_lines) {
        std::string expected(TmuxSession::columns, ' ');
        expected.replace(4, strlen(line.text), line.text);
        EXPECT_EQ(screen[line.row], expected) << "row " << line.row;
    }

    session.type("7");
    EXPECT_TRUE(session.wait_for_text(23, 9, expected_invalid_entry)) << session.shown();
    session.type("0");
    EXPECT_TRUE(session.wait_for_text(0, 0, std::string(expected_closing_line) + "      "))
        << session.shown();
    // The shell's prompt follows on the next line.
    EXPECT_TRUE(session.wait_for_text(1, 0, "$ ")) << session.shown();
    session.wait_for([&](const TmuxSession::Screen&) { return file_ready(folder_ + "/after"); });
    EXPECT_EQ(read_file(folder_ + "/rc"), "0\n");
    ASSERT_TRUE(file_ready(folder_ + "/after"));
    EXPECT_EQ(read_file(folder_ + "/after"), read_file(folder_ + "/before"));

    // Typed characters are echoed and a line runs on Enter.
    session.type("echo typed-$((6*7))");
    EXPECT_TRUE(session.wait_for_text(1, 0, "$ echo typed-$((6*7))")) << session.shown();
    EXPECT_TRUE(session.wait_for_text(2, 0, "typed-42")) << session.shown();
    // A line longer than the terminal wraps onto the next row (autowrap on).
    session.type("printf '%0100d\\n' 0");
    EXPECT_TRUE(session.wait_for_text(4, 0, std::string(80, '0'))) << session.shown();
    EXPECT_TRUE(session.wait_for_text(5, 0, std::string(20, '0') + " ")) << session.shown();
}

}  // namespace
