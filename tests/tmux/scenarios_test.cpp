// Main paths of the scenario table as a user meets them: build/certmenu
// typed at a shell prompt in a real terminal (tmux, 80 x 25), the entry
// typed on the keyboard, the screen read as the terminal shows it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "cases/scenario_table.h"
#include "support/runner_required.h"
#include "support/runner_tools.h"
#include "support/tmux.h"

namespace {

// Plays each listed scenario at a shell prompt in tmux and collects return codes, the final
// screen, the files and any record log into one outcome for expect_outcome. The runs of a scenario
// share one folder and one shell session, so a later run starts from the files the earlier one
// left. A code file written by the shell after the program marks the end of each run, and the
// screen and files are read only after the last.
constexpr int prompt_row = 21, prompt_column = 4;  // from 0

// Splits at each carriage return and leaves it out, since session.type() presses Enter itself:
// "1\r0\r" gives "1" and "0". Keys after the last carriage return are dropped.
std::vector<std::string> key_lines(const std::string& keys) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end = keys.find('\r'); end != std::string::npos; end = keys.find('\r', start)) {
        lines.push_back(keys.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The largest row among the scenario's expected texts, or 0 when it has none.
int last_text_row(const Scenario& scenario) {
    int row = 0;
    for (const ScreenText& text : scenario.screen) {
        row = std::max(row, text.row);
    }
    return row;
}

class TerminalScenario : public ::testing::TestWithParam<const char*> {};

TEST_P(TerminalScenario, ScreenAndFilesAsAUserSeesThem) {
    REQUIRE_RUNNER(tmux_missing());
    const Scenario& scenario = scenario_named(GetParam());
    ScenarioFolder folder(scenario.start);
    // Beside the folder rather than in it, so that it does not turn up among the files compared at
    // the end.
    const std::string code_file = folder.path() + ".code";
    TmuxSession session(folder.path());
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.wait_for_text(0, 0, "$ ")) << session.shown();

    ScenarioOutcome outcome;
    for (const ScenarioRun& run : scenario.runs) {
        if (run.recorder) {
            folder.add("RENAME.COM", read_file(CERTMENU_HOST_PROGRAMS "/RECORD.COM"), true);
        }
        // A code left by the previous run would satisfy the wait below at once.
        unlink(code_file.c_str());
        // COMSPEC left to the program's default: the stand-in interpreter.
        session.type("env -u COMSPEC " CERTMENU_BINARY_DIR "/certmenu; echo $? > " + code_file);
        ASSERT_TRUE(
            session.wait_for_text(prompt_row, prompt_column, "Please enter your selection:"))
            << session.shown();
        for (const std::string& line : key_lines(run.keys)) {
            session.type(line);
        }
        // The shell creates the file empty before echo writes to it, so the wait is for content,
        // not for existence.
        session.wait_for([&](const TmuxSession::Screen&) { return !read_file(code_file).empty(); });
        const std::string code = read_file(code_file);
        ASSERT_FALSE(code.empty()) << "the program did not end" << session.shown();
        // stoi stops at the newline that echo adds.
        outcome.return_codes.push_back(std::stoi(code));
    }
    unlink(code_file.c_str());

    // The shell's prompt follows on the row after the last line.
    const int shell_row = last_text_row(scenario);
    ASSERT_TRUE(session.wait_for_text(shell_row, 0, "$ ")) << session.shown();
    const TmuxSession::Screen screen = session.capture();
    std::copy(screen.begin(), screen.end(), outcome.screen.begin());
    // The prompt belongs to the shell, not to the program: two blanks replace its two characters,
    // so the row keeps its width.
    outcome.screen[shell_row].replace(0, 2, "  ");
    outcome.files = read_case_files(folder.path(), &outcome.name_clashes);
    const std::string log = folder.path() + "/RECORD.LOG";
    if (std::filesystem::exists(log)) {
        outcome.record_log = read_file(log);
    }
    expect_outcome(scenario, outcome);
}

INSTANTIATE_TEST_SUITE_P(MainPaths, TerminalScenario,
                         ::testing::Values("entry_1_only_parked", "entry_2_condition_active",
                                           "entry_1_undoes_entry_2"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // The scenario's name becomes the test's name, for which googletest
                             // accepts only letters, digits and underscores.
                             return std::string(info.param);
                         });

}  // namespace
