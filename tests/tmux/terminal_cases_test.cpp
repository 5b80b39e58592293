// The host program in a real terminal where the terminal is the point: a
// child that never ends, stopped with Ctrl-C; the keys a terminal sends; a
// terminal smaller than the menu; a resize; a stop (Ctrl-Z) and fg. Each
// case runs in a copy of examples/master; besides the screen it checks that
// the terminal's settings afterwards are those before and that the files
// are as the case says.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/certmenu_process.h"
#include "support/runner_required.h"
#include "support/runner_tools.h"
#include "support/screen_texts.h"
#include "support/temporary_folder.h"
#include "support/tmux.h"

namespace fs = std::filesystem;

namespace {

constexpr int prompt_row = 21, prompt_column = 4;  // from 0
constexpr char prompt[] = "Please enter your selection:";
constexpr int echo_column = prompt_column + sizeof prompt - 1;
constexpr int invalid_row = 23, invalid_column = 9;
constexpr int ready_row = 9, ready_column = 4;
constexpr char size_needed[] = "CERTMENU needs 80 x 24.";
constexpr char waiting_line[] = "Waiting for another CERTMENU in this directory to end...";

using Files = std::map<std::string, std::string>;  // name: bytes

Files folder_files(const std::string& folder) {
    Files files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        files[entry.path().filename().string()] = read_file(entry.path().string());
    }
    return files;
}

bool shows(const TmuxSession::Screen& screen, const std::string& text) {
    for (const std::string& row : screen) {
        if (row.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// A key sent to the terminal: text as it is, or a key by its tmux name.
struct Key {
    bool named;
    std::string value;
};
Key text(const std::string& value) {
    return {false, value};
}
Key named(const std::string& value) {
    return {true, value};
}

void send(TmuxSession& session, const std::vector<Key>& keys) {
    for (const Key& key : keys) {
        if (key.named) {
            session.press(key.value);
        } else {
            session.type(key.value, false);
        }
    }
}

struct HungChild {
    const char* name;
    const char* comspec;
    bool script;        // HANG.COM in the folder, recording the terminal's mode
    const char* shown;  // on the screen once the child runs, or nullptr
};

// A step of a run: keys sent, then `text` waited for at row and column.
struct Step {
    std::vector<Key> keys;
    int row, column;
    std::string text;
};

struct KeysCase {
    const char* name;
    std::vector<Step> steps;
};

struct SmallCase {
    const char* name;
    bool enlarged;  // the window is made 80 x 24; otherwise Ctrl-C
    const char* return_code;
};

class TerminalCases : public ::testing::Test {
  protected:
    void SetUp() override { fresh_folders(); }
    void TearDown() override { remove_folders(); }

    // A fresh copy of examples/master, and an empty folder for the records.
    void fresh_folders() {
        remove_folders();
        folder_ = make_temporary_folder("terminal-cases");
        records_ = make_temporary_folder("terminal-records");
        fs::copy(CERTMENU_SOURCE_DIR "/examples/master", folder_, fs::copy_options::recursive);
    }
    void remove_folders() {
        remove_temporary_folder(folder_);
        remove_temporary_folder(records_);
    }

    std::string record(const std::string& name) const { return records_ + "/" + name; }

    // certmenu typed at the prompt, the terminal's settings recorded before
    // and after it, and its exit code.
    std::string run_line(const std::string& environment = "") const {
        return "stty -g > " + record("before") + "; " + environment + CERTMENU_BINARY_DIR +
               "/certmenu; echo $? > " + record("rc") + "; stty -g > " + record("after");
    }

    // Waits until the run's line has ended; its exit code, "" if it did not.
    std::string wait_for_end(TmuxSession& session) const {
        session.wait_for(
            [&](const TmuxSession::Screen&) { return !read_file(record("after")).empty(); });
        return read_file(record("rc"));
    }

    void expect_terminal_as_before() const {
        ASSERT_FALSE(read_file(record("after")).empty());
        EXPECT_EQ(read_file(record("after")), read_file(record("before")));
    }

    // One case each, in fresh folders.
    void run_hung_child(const HungChild& test);
    void run_keys(const KeysCase& test);
    void run_small(const SmallCase& test);

    std::string folder_, records_;
};

void TerminalCases::run_hung_child(const HungChild& test) {
    if (!test.script && !fs::exists("/usr/bin/yes")) {
        return;  // no such program here
    }
    fresh_folders();
    const Files before = folder_files(folder_);
    const std::string script =
        "#!/bin/sh\nPATH=/usr/bin:/bin\nstty -g > " + record("during") + "\nexec sleep 1000\n";
    if (test.script) {
        std::ofstream(folder_ + "/HANG.COM") << script;
        fs::permissions(folder_ + "/HANG.COM", fs::perms::owner_exec, fs::perm_options::add);
    }
    TmuxSession session(folder_);
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.wait_for_text(0, 0, "$ ")) << session.shown();
    session.type(run_line("COMSPEC='" + std::string(test.comspec) + "' "));
    ASSERT_TRUE(session.wait_for_text(prompt_row, prompt_column, prompt)) << session.shown();
    session.type("2");
    if (test.script) {
        session.wait_for(
            [&](const TmuxSession::Screen&) { return !read_file(record("during")).empty(); });
        // The child has the terminal as it was before the run.
        ASSERT_FALSE(read_file(record("during")).empty()) << session.shown();
        EXPECT_EQ(read_file(record("during")), read_file(record("before")));
    } else {
        session.wait_for(
            [&](const TmuxSession::Screen& screen) { return shows(screen, test.shown); });
        ASSERT_TRUE(shows(session.capture(), test.shown)) << session.shown();
    }

    session.press("C-c");
    EXPECT_TRUE(session.wait_for_text(ready_row, ready_column, expected_ready_lines[1][0]))
        << session.shown();
    EXPECT_EQ(wait_for_end(session), "0\n") << session.shown();
    expect_terminal_as_before();
    Files after = before;
    after["EXHIBIT.TPL"] = before.at("exhibit.1");
    if (test.script) {
        after["HANG.COM"] = script;
    }
    EXPECT_EQ(folder_files(folder_), after);
    session.type("echo typed-$((6*7))");
    const TmuxSession::Screen screen =
        session.wait_for([](const TmuxSession::Screen& shown) { return shows(shown, "typed-42"); });
    EXPECT_TRUE(shows(screen, "typed-42")) << session.shown();
}

// COMSPEC names a program that never ends: Ctrl-C ends it as at a shell
// prompt, and entry 2 goes on (the template is copied, the condition file
// stays active since nothing renamed it) to its normal end.
TEST_F(TerminalCases, ChildThatNeverEndsStopsAtCtrlC) {
    REQUIRE_RUNNER(tmux_missing());
    const HungChild cases[] = {
        {"a silent child", "HANG.COM", true, nullptr},
        {"a child writing for ever", "C:\\USR\\BIN\\YES", false, "kepcert.bak 004B"},
    };
    for (const HungChild& test : cases) {
        SCOPED_TRACE(test.name);
        run_hung_child(test);
    }
}

void TerminalCases::run_keys(const KeysCase& test) {
    fresh_folders();
    const Files before = folder_files(folder_);
    TmuxSession session(folder_);
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.wait_for_text(0, 0, "$ ")) << session.shown();
    session.type(run_line());
    ASSERT_TRUE(session.wait_for_text(prompt_row, prompt_column, prompt)) << session.shown();
    for (const Step& step : test.steps) {
        send(session, step.keys);
        ASSERT_TRUE(session.wait_for_text(step.row, step.column, step.text))
            << "waiting for \"" << step.text << "\"" << session.shown();
    }
    EXPECT_EQ(wait_for_end(session), "0\n") << session.shown();
    expect_terminal_as_before();
    EXPECT_EQ(folder_files(folder_), before);
}

// The keys a terminal sends, as DOS takes them: each case ends with entry 0
// (or ends by it), and no file is touched.
TEST_F(TerminalCases, KeysAsDosTakesThem) {
    REQUIRE_RUNNER(tmux_missing());
    const Step exit_entry = {{text("0"), named("Enter")}, 0, 0, expected_closing_line};
    const KeysCase cases[] = {
        {"a NUL is no key of the line: 2, NUL, xyz is no entry",
         {{{text("2"), named("C-Space"), text("xyz"), named("Enter")},
           invalid_row,
           invalid_column,
           expected_invalid_entry},
          {{}, prompt_row, echo_column, "2xyz "},
          exit_entry}},
        {"ESC [ swallows no later key",
         {{{text("\x1b["), text("7"), named("Enter")},
           invalid_row,
           invalid_column,
           expected_invalid_entry},
          exit_entry}},
        {"sequences are dropped whole, cursor left erases",
         {{{text("7\x1b[1;5D\x1b[15~\x1bOP\x1b[[A\x1b[D9"), named("Enter")},
           invalid_row,
           invalid_column,
           expected_invalid_entry},
          {{}, prompt_row, echo_column, "9   "},
          exit_entry}},
        {"a lone ESC cancels the line",
         {{{text("1"), named("Escape")}, prompt_row, echo_column, "1\\"}, exit_entry}},
    };
    for (const KeysCase& test : cases) {
        SCOPED_TRACE(test.name);
        run_keys(test);
    }
}

void TerminalCases::run_small(const SmallCase& test) {
    fresh_folders();
    const Files before = folder_files(folder_);
    TmuxSession session(folder_, 70, 20);
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.wait_for_text(0, 0, "$ ")) << session.shown();
    session.type(run_line());
    ASSERT_TRUE(session.wait_for_text(0, 0, "The terminal is 70 x 20;")) << session.shown();
    EXPECT_TRUE(session.wait_for_text(1, 0, size_needed)) << session.shown();
    if (test.enlarged) {
        session.resize(80, 24);
        ASSERT_TRUE(session.wait_for_text(prompt_row, prompt_column, prompt)) << session.shown();
        EXPECT_TRUE(session.wait_for_text(4, 4, expected_menu_lines[0].text)) << session.shown();
        session.type("0");
        EXPECT_TRUE(session.wait_for_text(0, 0, expected_closing_line)) << session.shown();
    } else {
        session.press("C-c");
    }
    EXPECT_EQ(wait_for_end(session), test.return_code) << session.shown();
    expect_terminal_as_before();
    EXPECT_EQ(folder_files(folder_), before);
}

// In a terminal of 70 x 20 the program says what it needs and waits: for a
// window large enough (then the menu is drawn and works), or for Ctrl-C
// (then it ends touching nothing).
TEST_F(TerminalCases, SmallTerminalSaysWhatItNeedsAndWaits) {
    REQUIRE_RUNNER(tmux_missing());
    const SmallCase cases[] = {
        {"the window made large enough", true, "0\n"},
        {"Ctrl-C while it waits", false, "130\n"},
    };
    for (const SmallCase& test : cases) {
        SCOPED_TRACE(test.name);
        run_small(test);
    }
}

// A resize draws the screen again: the pane is wiped behind the program's
// back first, so that only a redraw brings the menu back.
TEST_F(TerminalCases, ResizeDrawsTheScreenAgain) {
    REQUIRE_RUNNER(tmux_missing());
    TmuxSession session(folder_);
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.wait_for_text(0, 0, "$ ")) << session.shown();
    session.type(run_line());
    ASSERT_TRUE(session.wait_for_text(prompt_row, prompt_column, prompt)) << session.shown();
    session.wipe();
    session.resize(81, 25);
    EXPECT_TRUE(session.wait_for_text(4, 4, expected_menu_lines[0].text)) << session.shown();
    EXPECT_TRUE(session.wait_for_text(prompt_row, prompt_column, prompt)) << session.shown();
    session.type("0");
    EXPECT_EQ(wait_for_end(session), "0\n") << session.shown();
    expect_terminal_as_before();
}

// Standard output into a pipe (`certmenu | tee log`): the menu shows on the
// terminal of standard input, and the last screen goes into the pipe as
// text, which tee shows on a clear terminal.
TEST_F(TerminalCases, PipedOutputShowsTheMenuOnTheTerminal) {
    REQUIRE_RUNNER(tmux_missing());
    TmuxSession session(folder_);
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.wait_for_text(0, 0, "$ ")) << session.shown();
    session.type(CERTMENU_BINARY_DIR "/certmenu | tee " + record("log"));
    ASSERT_TRUE(session.wait_for_text(prompt_row, prompt_column, prompt)) << session.shown();
    EXPECT_TRUE(session.wait_for_text(4, 4, expected_menu_lines[0].text)) << session.shown();
    session.type("3");
    EXPECT_TRUE(session.wait_for_text(ready_row, ready_column, expected_ready_lines[2][0]))
        << session.shown();
    EXPECT_TRUE(session.wait_for_text(19, 4, expected_closing_line)) << session.shown();
    EXPECT_TRUE(session.wait_for_text(20, 0, "$ ")) << session.shown();
    const std::string log = read_file(record("log"));
    EXPECT_EQ(log.substr(0, 10), std::string(9, '\n') + " ");
    EXPECT_NE(log.find(std::string("    ") + expected_ready_lines[2][0] + "\n"), std::string::npos)
        << log;
}

// Ctrl-Z stops the run with the terminal put back as it was; fg brings the
// menu's keyboard back and draws the screen again.
TEST_F(TerminalCases, StopAndContinue) {
    REQUIRE_RUNNER(tmux_missing());
    const Files before = folder_files(folder_);
    TmuxSession session(folder_);
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.wait_for_text(0, 0, "$ ")) << session.shown();
    // certmenu last on the line: a stop ends nothing after it.
    session.type("stty -g > " + record("before") + "; " CERTMENU_BINARY_DIR "/certmenu");
    ASSERT_TRUE(session.wait_for_text(prompt_row, prompt_column, prompt)) << session.shown();
    session.type("7");
    ASSERT_TRUE(session.wait_for_text(invalid_row, invalid_column, expected_invalid_entry))
        << session.shown();

    session.press("C-z");
    session.wait_for([](const TmuxSession::Screen& screen) { return shows(screen, "Stopped"); });
    ASSERT_TRUE(shows(session.capture(), "Stopped")) << session.shown();
    session.type("stty -g > " + record("stopped") + "; clear");
    ASSERT_TRUE(session.wait_for_text(0, 0, "$ ")) << session.shown();
    EXPECT_EQ(read_file(record("stopped")), read_file(record("before")));

    session.type("fg");
    EXPECT_TRUE(session.wait_for_text(4, 4, expected_menu_lines[0].text)) << session.shown();
    EXPECT_TRUE(session.wait_for_text(invalid_row, invalid_column, expected_invalid_entry))
        << session.shown();
    session.type("0");
    ASSERT_TRUE(session.wait_for_text(0, 0, expected_closing_line)) << session.shown();
    session.type("echo $? > " + record("rc") + "; stty -g > " + record("after"));
    EXPECT_EQ(wait_for_end(session), "0\n") << session.shown();
    expect_terminal_as_before();
    EXPECT_EQ(folder_files(folder_), before);
}

// Keys typed while the run waits for another in its directory were meant
// for no menu: they are dropped, and the menu comes first.
TEST_F(TerminalCases, KeysTypedWhileWaitingAreDropped) {
    REQUIRE_RUNNER(tmux_missing());
    const Files before = folder_files(folder_);
    CertmenuProcess first(CERTMENU_BINARY_DIR "/certmenu", folder_);
    ASSERT_TRUE(first.started());
    TmuxSession session(folder_);
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.wait_for_text(0, 0, "$ ")) << session.shown();
    session.type(run_line());
    session.wait_for([](const TmuxSession::Screen& screen) { return shows(screen, waiting_line); });
    ASSERT_TRUE(shows(session.capture(), waiting_line)) << session.shown();
    session.type("3");
    first.type("0\r");
    first.end_input();
    ASSERT_NE(first.wait(30), -1) << "the first run did not end";
    ASSERT_TRUE(session.wait_for_text(prompt_row, prompt_column, prompt)) << session.shown();
    const TmuxSession::Screen screen = session.capture();
    EXPECT_EQ(screen[prompt_row].substr(echo_column), std::string(80 - echo_column, ' '))
        << session.shown();
    EXPECT_EQ(folder_files(folder_), before);
    session.type("0");
    EXPECT_EQ(wait_for_end(session), "0\n") << session.shown();
    EXPECT_EQ(folder_files(folder_), before);
}

}  // namespace
