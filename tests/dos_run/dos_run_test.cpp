// make dos-run without a display (tools/dos_run_terminal.sh): FreeDOS under
// qemu draws CERTMENU's menu in the terminal itself, the keys typed there
// reach it, and the master folder's files are listed after the run.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "support/qemu_dos.h"
#include "support/runner_required.h"
#include "support/temporary_folder.h"
#include "support/tmux.h"

namespace {

constexpr int boot_ms = 60000;

// Whether a row of the screen holds `text`.
bool shows(const TmuxSession::Screen& screen, const std::string& text) {
    for (const std::string& row : screen) {
        if (row.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(DosRunTest, FreeDosInTheTerminalShowsTheMenuAndListsTheFolder) {
    REQUIRE_RUNNER(tmux_missing());
    REQUIRE_RUNNER(qemu_dos_missing(qemu_freedos));
    const TemporaryFolder work("dos-run");
    TmuxSession session(work.path());
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.wait_for_text(0, 0, "$ ")) << session.shown();
    session.type("env -u DISPLAY -u WAYLAND_DISPLAY " CERTMENU_SOURCE_DIR
                 "/tools/dos_run_terminal.sh " CERTMENU_BINARY_DIR " .; echo run$?ended");
    ASSERT_TRUE(session.wait_for_text(21, 4, "Please enter your selection:", boot_ms))
        << session.shown();
    session.type("2");
    const auto ended = [](const TmuxSession::Screen& screen) {
        return shows(screen, "Press any key");
    };
    EXPECT_TRUE(shows(session.wait_for(ended, boot_ms), "IS READY TO PRINT")) << session.shown();
    session.press("Enter");
    // The shell's line after the script: "run0ended" when it ended with 0.
    const auto listed = [](const TmuxSession::Screen& screen) {
        for (const std::string& row : screen) {
            if (std::regex_search(row, std::regex("run[0-9]+ended"))) {
                return true;
            }
        }
        return false;
    };
    const TmuxSession::Screen after = session.wait_for(listed, boot_ms);
    EXPECT_TRUE(shows(after, "run0ended")) << session.shown();
    for (const char* name : {"EXHIBIT.1", "EXHIBIT.2", "EXHIBIT.TPL", "KEPCERT.BAK"}) {
        EXPECT_TRUE(shows(after, name)) << name << " is not listed:\n" << session.shown();
    }
    EXPECT_FALSE(shows(after, "KEPCERT.DAT")) << session.shown();
}

}  // namespace
