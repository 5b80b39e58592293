// Command resolution in process: the candidates tried in order, the drive
// change, the interpreter's path, and the buffers' limits. Launches are
// answered by the fixture's hook. What a started program or interpreter
// receives (the prepared tail, its FCBs, "/C") is the launch table's
// (tests/cases/launch_cases.h), run with real programs.
#include "launch/command.h"

#include "launch/launch_fixture.h"
#include "launch/launch_record.h"

namespace {

class Command : public LaunchTest {};

using Paths = std::vector<std::string>;

TEST_F(Command, CandidatesFollowTheCurrentDirectoryAndPath) {
    const struct {
        std::vector<std::string> environment;
        const char* name;
        Paths programs;  // tried before the interpreter
    } cases[] = {
        {{}, "RENAME", {"RENAME.com", "RENAME.exe"}},
        {{"PATH=C:\\BIN;D:\\TOOLS\\"},
         "rename",
         {"rename.com", "rename.exe", "C:\\BIN\\rename.com", "C:\\BIN\\rename.exe",
          "D:\\TOOLS\\rename.com", "D:\\TOOLS\\rename.exe"}},
        {{"PATH=;C:\\A;;C:\\B;"},
         "R",
         {"R.com", "R.exe", "\\R.com", "\\R.exe", "C:\\A\\R.com", "C:\\A\\R.exe", "\\R.com",
          "\\R.exe", "C:\\B\\R.com", "C:\\B\\R.exe"}},
        // A dot in a directory does not make a suffix.
        {{"PATH=C:\\DOS.OLD;.."},
         "R",
         {"R.com", "R.exe", "C:\\DOS.OLD\\R.com", "C:\\DOS.OLD\\R.exe", "..\\R.com", "..\\R.exe"}},
        {{"PATH=C:\\BIN"}, "FOO.EXE", {"FOO.EXE", "C:\\BIN\\FOO.EXE"}},
        {{"PATH=C:\\BIN"},
         "SUB\\FOO",
         {"SUB\\FOO.com", "SUB\\FOO.exe", "C:\\BIN\\SUB\\FOO.com", "C:\\BIN\\SUB\\FOO.exe"}},
        // Batch files, and suffixes that begin with BAT, reach only the
        // interpreter.
        {{"PATH=C:\\BIN"}, "GO.BAT", {}},
        {{"PATH=C:\\BIN"}, "go.bAtch", {}},
        {{"PATH=C:\\BIN"}, "GO.BA", {"GO.BA", "C:\\BIN\\GO.BA"}},
        // Three characters ending in ":" are a name like any other.
        {{}, "AB:", {"AB:.com", "AB:.exe"}},
    };
    for (const auto& test : cases) {
        std::vector<std::string> environment = test.environment;
        environment.push_back("COMSPEC=Z:\\COMMAND.COM");
        use_environment(environment);
        TailBuffer tail(" A\r");
        run_command(test.name, tail.text());
        Paths expected = test.programs;
        expected.push_back("Z:\\COMMAND.COM");
        EXPECT_EQ(launched_paths(), expected) << test.name << " " << environment.front();
    }
}

TEST_F(Command, FirstProgramThatStartsEndsTheSearch) {
    use_environment({"PATH=C:\\ONE;C:\\TWO;C:\\THREE", "COMSPEC=Z:\\COMMAND.COM"});
    answer_path() = "C:\\TWO\\RENAME.exe";
    TailBuffer tail(" A B\r");
    run_command("RENAME", tail.text());
    EXPECT_EQ(launched_paths(),
              (Paths{"RENAME.com", "RENAME.exe", "C:\\ONE\\RENAME.com", "C:\\ONE\\RENAME.exe",
                     "C:\\TWO\\RENAME.com", "C:\\TWO\\RENAME.exe"}));
    EXPECT_EQ(last_return_code(), 0x0105);
}

TEST_F(Command, InterpreterReturnCodeIsRecorded) {
    answer_path() = "Z:\\COMMAND.COM";
    TailBuffer tail(" A B\r");
    run_command("RENAME", tail.text());
    EXPECT_EQ(launched_paths().back(), "Z:\\COMMAND.COM");
    EXPECT_EQ(last_return_code(), 0x0105);
}

// Select disk leaves the default drive alone for a drive that is not there
// (here anything but A:, B:, C: and Z:), as DOS does.
TEST_F(Command, LetterAndColonSelectsTheDriveAndLaunchesNothing) {
    const struct {
        const char* name;
        uint8_t drive;
    } cases[] = {{"z:", 25}, {"a:", 0}, {"C:", 2}, {"Z:", 25},
                 {"b:", 1},  {"d:", 1}, {"c:", 2}, {"[:", 2}};
    for (const auto& test : cases) {
        TailBuffer tail(" A B \r");
        run_command(test.name, tail.text());
        EXPECT_EQ(host_current_drive(), test.drive) << test.name;
        EXPECT_EQ(tail.length(), 0x7F) << test.name;
        EXPECT_EQ(std::string(tail.text()), " A B \r") << test.name;
    }
    EXPECT_EQ(launched_paths(), Paths{});
}

TEST_F(Command, InterpreterPathFromComspec) {
    // 127 characters: the longest path load and execute takes.
    const std::string longest = "C:\\" + std::string(118, 'D') + "\\X.COM";
    const struct {
        std::vector<std::string> environment;
        std::string launched;  // "" when the interpreter is not started
    } cases[] = {
        {{"COMSPEC=C:\\DOS\\COMMAND.COM /E:512 /P"}, "C:\\DOS\\COMMAND.COM"},
        {{"comspec=C:\\CMD.COM"}, "C:\\CMD.COM"},
        {{"COMSPEC=C:/DOS/COMMAND.COM"}, "C:"},
        {{"COMSPEC=" + longest}, longest},
        // A path cut to fit could name another program: not started.
        {{"COMSPEC=" + longest + "X"}, ""},
        {{"COMSPEC="}, ""},
        {{"PATH=C:\\BIN"}, ""},
    };
    for (const auto& test : cases) {
        use_environment(test.environment);
        TailBuffer tail(" A\r");
        run_command("NOPE.EXE", tail.text());
        Paths expected = {"NOPE.EXE"};
        if (test.environment.front().starts_with("PATH")) {
            expected.push_back("C:\\BIN\\NOPE.EXE");
        }
        if (!test.launched.empty()) {
            expected.push_back(test.launched);
        }
        EXPECT_EQ(launched_paths(), expected) << test.environment.front();
    }
}

TEST_F(Command, CandidatesThatDoNotFitAreSkipped) {
    // Element, backslash, name and suffix must leave room for the NUL.
    const std::string fits = "C:\\" + std::string(49, 'F');  // + "\RENAME.com" = 63
    const std::string too_long = fits + "G";
    use_environment({"PATH=" + too_long + ";" + fits + ";" + std::string(70, 'L') + ";C:\\LAST",
                     "COMSPEC=Z:\\COMMAND.COM"});
    TailBuffer tail(" A\r");
    run_command("RENAME", tail.text());
    EXPECT_EQ(launched_paths(),
              (Paths{"RENAME.com", "RENAME.exe", fits + "\\RENAME.com", fits + "\\RENAME.exe",
                     "C:\\LAST\\RENAME.com", "C:\\LAST\\RENAME.exe", "Z:\\COMMAND.COM"}));

    // A name that does not fit is tried nowhere, with or without a suffix.
    use_environment({"PATH=C:\\BIN", "COMSPEC=Z:\\COMMAND.COM"});
    const std::string name(60, 'N');
    run_command(name.c_str(), tail.text());
    EXPECT_EQ(launched_paths(), Paths{});
    const std::string suffixed = std::string(52, 'N') + ".EXE";  // needs no room for more
    TailBuffer short_tail(" A\r");
    run_command(suffixed.c_str(), short_tail.text());
    EXPECT_EQ(launched_paths(), (Paths{suffixed, "C:\\BIN\\" + suffixed}));
}

TEST_F(Command, TailsThatDoNotFitStartNothing) {
    // "/C ", the name, a blank and the tail text must fit in 63 bytes.
    const std::string fits = " " + std::string(50, 'A') + "\r";  // 3 + 6 + 1 + 52 = 62
    TailBuffer tail(fits);
    run_command("RENAME", tail.text());
    EXPECT_EQ(launched_paths().back(), "Z:\\COMMAND.COM");
    EXPECT_EQ(host_launches().back().tail_length, 61);

    use_environment({"COMSPEC=Z:\\COMMAND.COM"});
    TailBuffer longer(" " + std::string(51, 'A') + "\r");
    run_command("RENAME", longer.text());
    EXPECT_EQ(launched_paths(), (Paths{"RENAME.com", "RENAME.exe"}));

    // More than a program's tail area holds: nothing at all.
    use_environment({"COMSPEC=Z:\\COMMAND.COM"});
    TailBuffer huge(std::string(127, 'A') + "\r");
    run_command("RENAME", huge.text());
    EXPECT_EQ(launched_paths(), Paths{});
    TailBuffer most(std::string(126, 'A') + "\r");
    run_command("RENAME", most.text());
    EXPECT_EQ(launched_paths(), (Paths{"RENAME.com", "RENAME.exe"}));
}

}  // namespace
