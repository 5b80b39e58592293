/*
 * Builds the table of launches for one platform, lays a row's files out in a folder, reads the
 * driver's output back and checks the whole outcome. What differs between platforms comes in
 * through LaunchPlatform, so the rows are written once and their expected codes, screens and
 * children vary. A row's texts may hold launch_here, which with_launch_here turns into the real
 * folder. After lay_out_launch_case and the run, parse_rundrv_output gives the results by command,
 * and expect_launch_outcome compares these, the recorded children, the files left and the screen
 * with the row.
 */
#include "cases/launch_cases.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/test_text.h"

namespace fs = std::filesystem;

// The first 12 bytes of an FCB: the drive byte, then 8 characters of name and 3 of extension
// without the dot. The caller pads the name when an extension follows; the resize fills the rest
// with blanks, so "TWO" gets 8 of them.
std::string launch_fcb(char drive, const std::string& name_and_extension) {
    std::string fcb = std::string(1, drive) + name_and_extension;
    fcb.resize(12, ' ');
    return fcb;
}

std::vector<LaunchCase> launch_cases(const LaunchPlatform& platform) {
    const std::string here = launch_here;
    const std::string own_interpreter = "COMSPEC=" + here + "\\CMD.COM";
    // The same path twice: with slashes to create the file on the host, with backslashes for
    // COMSPEC and for the program name the child reports.
    const std::string deep_interpreter = "AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/F/CMD.COM";
    const std::string deep_dos = "AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\F\\CMD.COM";
    const std::string kep = " kepCERT.BAK kepCERT.DAT";
    // The tail goes in with one blank at its end. That blank is expected to become a CR before the
    // closing CR, and the length to stay at the 24 bytes in front of it.
    const LaunchCommand rename_kep = {"RENAME", kep + " ", 24, kep + "\r\r", 0};
    // A program run_command found by adding a suffix, as its child sees it.
    auto suffixed = [&platform](const std::string& stem, const std::string& suffix) {
        std::string added = suffix;
        for (char& c : added) {
            // Where the platform keeps the case of a launch, the child sees the added suffix in
            // lower case, "RENAME.com"; elsewhere "RENAME.COM".
            c = static_cast<char>(platform.keeps_launch_case ? tolower(c) : c);
        }
        return stem + added;
    };
    const std::string kep_bak = launch_fcb(0, "KEPCERT BAK"),
                      kep_dat = launch_fcb(0, "KEPCERT DAT");
    const std::string blank = launch_fcb(0, "");
    // The real interpreter's RENAME, made, refused, or its result not known.
    auto rename = [](const std::string& tail, int code) {
        // The length is fixed at 12, so this serves only tails as long as " A.TXT B.TXT": two
        // blanks and two names of 5 characters.
        return LaunchCommand{"RENAME", tail + " ", 12, tail + "\r\r", code};
    };
    const int refused = platform.refused_rename_code;
    auto drive = [](const char* name) {
        // Selecting a drive launches nothing, so the length and the code must stay what the
        // command before left.
        return LaunchCommand{name, " ", kept_tail, "", kept_code};
    };
    // The three sets hold the same bytes under different names, so the name left afterwards tells
    // which renames were made.
    const LaunchFiles a = {{"A.TXT", "first"}}, b = {{"B.TXT", "first"}}, c = {{"C.TXT", "first"}};
    const LaunchFiles taken = {{"A.TXT", "second"}, {"B.TXT", "first"}};
    // Decides how the drive row ends: when the interpreter follows the default drive to A:, the
    // second rename fails and B.TXT stays; otherwise it is made and C.TXT is left.
    const bool on_a = platform.interpreter_uses_default_drive;
    std::string lower_interpreter = platform.interpreter,
                slashed_interpreter = platform.interpreter;
    for (size_t i = 0; i < platform.interpreter.size(); ++i) {
        lower_interpreter[i] = static_cast<char>(tolower(platform.interpreter[i]));
        slashed_interpreter[i] = platform.interpreter[i] == '\\' ? '/' : platform.interpreter[i];
    }

    // Batch files the interpreter may run: GO.BAT starts the recorder
    // through the shell; RENAME.BAT leaves a trace of its arguments.
    const bool runs_batches = platform.batch_screen.empty();
    const LaunchFiles go = {{"GO.BAT", "@REC %1 %2\r\n"}};
    LaunchChild go_child = {"REC.COM", 14, " d:one.txt two\r",
                            launch_fcb(platform.no_drive_byte, "ONE     TXT"),
                            launch_fcb(0, "TWO")};
    if (platform.no_drive_leaves_fcbs) {
        // An empty first FCB makes expect_launch_outcome pass over both FCBs of this child.
        go_child.first_fcb = go_child.second_fcb = "";
    }
    const LaunchFiles rename_bat = {{"A.TXT", "first"}, {"RENAME.BAT", "@ECHO %1 %2>RAN.TXT\r\n"}};
    const bool runs_rename_bat = runs_batches && !platform.rename_bat_is_internal;
    LaunchFiles rename_bat_after = rename_bat;
    if (runs_rename_bat) {
        // ECHO writes this file only if the batch file really ran, with its two arguments and the
        // line end.
        rename_bat_after["RAN.TXT"] = "A.TXT B.TXT\r\n";
    }
    // Three outcomes: an interpreter that runs no batch files shows its own text, a batch file
    // that ran leaves the screen blank, and otherwise the internal RENAME's message is expected,
    // the refusal text standing in where the platform names no other.
    const std::string rename_bat_screen =
        !runs_batches ? platform.batch_screen
        : runs_rename_bat
            ? ""
            : platform.three_words_rename_screen.value_or(platform.refused_rename_screen);

    // Each row: name, recorders, files, environment, commands, children,
    // files after, screen.
    // clang-format off
    return {
        // The real interpreter renames, and never over another file.
        {"interpreter renames", {}, a, {}, {rename(" A.TXT B.TXT", 0)}, {}, b, ""},
        {"interpreter never replaces", {}, taken, {}, {rename(" A.TXT B.TXT", refused)}, {},
         taken, platform.refused_rename_screen},
        {"COMSPEC path ends at a blank", {}, a, {"COMSPEC=" + platform.interpreter + " /E:512 /P"},
         {rename(" A.TXT B.TXT", 0)}, {}, b, ""},
        {"COMSPEC found in lower case", {}, a, {"comspec=" + lower_interpreter},
         {rename(" A.TXT B.TXT", 0)}, {}, b, ""},
        // A launch that fails shows nothing.
        {"COMSPEC path ends at a slash", {}, a, {"COMSPEC=" + slashed_interpreter},
         {rename(" A.TXT B.TXT", unknown_code)}, {}, a, ""},
        {"no COMSPEC, no interpreter", {}, a, {"COMSPEC="},
         {rename(" A.TXT B.TXT", unknown_code)}, {}, a, ""},
        // D: is no drive: the drive stays C: and the rename is made. A: is
        // always a drive: it becomes the default and the rename finds nothing
        // there. The last line goes back to C:.
        {"letter and colon only selects the drive", {}, a, {},
         {drive("D:"), rename(" A.TXT B.TXT", 0), drive("A:"),
          rename(" B.TXT C.TXT", on_a ? refused : 0), drive("C:")},
         {}, on_a ? b : c,
         on_a ? platform.missing_rename_screen.value_or(platform.refused_rename_screen) : ""},

        // The recording program shows what a started program receives.
        {"program in the current directory", {"RENAME.COM"}, {}, {"MARK=a b"}, {rename_kep},
         {{suffixed("RENAME", ".COM"), 24, kep + "\r", kep_bak, kep_dat}}, {}, ""},
        // Found in the second PATH folder, whose name has a dot, as .EXE:
        // before the .COM of the third.
        {"PATH folders in order, .COM before .EXE in each",
         {"DOS.OLD/RENAME.EXE", "BIN/RENAME.COM"}, {{"EMPTY/", ""}},
         {"PATH=" + here + "\\EMPTY;" + here + "\\DOS.OLD;" + here + "\\BIN;" + here + "\\NEVER"},
         {{"RENAME", " a:one.txt two ", 14, " a:one.txt two\r\r", 0}},
         {{suffixed("DOS.OLD\\RENAME", ".EXE"), 14, " a:one.txt two\r", launch_fcb(1, "ONE     TXT"),
           launch_fcb(0, "TWO")}}, {}, ""},
        {"interpreter gets /C, the name and the tail", {"CMD.COM"}, {}, {own_interpreter},
         {rename_kep}, {{"CMD.COM", 34, "/C RENAME " + kep + "\r", kep_bak, kep_dat}}, {}, ""},
        // On DOS, where the case folder is C:\CASEnn, a COMSPEC of 64
        // characters: more than a path of 60 bytes, as DOS takes it.
        {"interpreter at a long path", {deep_interpreter}, {}, {"COMSPEC=" + here + "\\" + deep_dos},
         {rename_kep}, {{deep_dos, 34, "/C RENAME " + kep + "\r", kep_bak, kep_dat}}, {}, ""},
        {"blank tail counts nothing", {"RENAME.COM", "CMD.COM"}, {}, {own_interpreter},
         {{"RENAME", "   ", 0, "\r\r\r\r", 0}, {"X", "   ", 0, "\r\r\r\r", 0}},
         {{suffixed("RENAME", ".COM"), 0, "\r", blank, blank}, {"CMD.COM", 5, "/C X \r", blank, blank}}, {}, ""},
        // Started directly, the batch file would be loaded as a program.
        {"batch file is left to the interpreter", {"RENAME.BAT", "CMD.COM"}, {}, {own_interpreter},
         {{"RENAME.BAT", " A B ", 4, " A B\r\r", 0}},
         {{"CMD.COM", 18, "/C RENAME.BAT  A B\r", launch_fcb(0, "A"), launch_fcb(0, "B")}}, {}, ""},
        {"interpreter runs a batch file, its shell the FCBs", {"REC.COM"}, go, {},
         {{"GO.BAT", " d:one.txt two ", 14, " d:one.txt two\r\r", unknown_code}},
         runs_batches ? std::vector<LaunchChild>{go_child} : std::vector<LaunchChild>{}, go,
         runs_batches ? platform.batch_end_screen : platform.batch_screen},
        {"interpreter given RENAME.BAT", {}, rename_bat, {},
         {{"RENAME.BAT", " A.TXT B.TXT ", 12, " A.TXT B.TXT\r\r", unknown_code}}, {},
         rename_bat_after, rename_bat_screen},
    };
    // clang-format on
}

std::string with_launch_here(const std::string& text, const std::string& folder) {
    std::string result = text;
    // The search goes on behind the inserted folder, so a folder whose own name holds the
    // placeholder is not replaced again and the loop ends.
    for (size_t at = result.find(launch_here); at != std::string::npos;
         at = result.find(launch_here, at + folder.size())) {
        result.replace(at, launch_here.size(), folder);
    }
    return result;
}

void lay_out_launch_case(const LaunchCase& row, const std::string& folder,
                         const std::string& recorder) {
    auto write = [&folder](const std::string& path, const std::string& bytes) {
        const fs::path full = fs::path(folder) / path;
        fs::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary) << bytes;
    };
    for (const std::string& path : row.recorders) {
        write(path, recorder);
        // The execute permission is added to what the new file has, so that a host which starts
        // the recorder as a program can do so.
        fs::permissions(fs::path(folder) / path, fs::perms::owner_all, fs::perm_options::add);
    }
    for (const auto& [path, bytes] : row.files) {
        // A path ending in a slash asks for an empty folder; its bytes are not used.
        if (path.back() == '/') {
            fs::create_directories(fs::path(folder) / path);
        } else {
            write(path, bytes);
        }
    }
}

// Each command opens with a "C " line, followed by "T " with the tail's length in two hex digits
// and its text, and "R " with the code in four. "T 18 ..." gives a length of 24, "R 0001" a code
// of 1. Empty text is accepted as no commands; a line of another form, an empty one included,
// fails the parse.
bool parse_rundrv_output(const std::string& text, std::vector<LaunchCommandResult>* results) {
    results->clear();
    std::istringstream lines(text);
    LaunchCommandResult last;
    for (std::string line; std::getline(lines, line);) {
        // When a line is nothing but CRs the search gives npos, and npos + 1 is 0, so the whole
        // line is erased.
        line.erase(line.find_last_not_of('\r') + 1);
        if (line.rfind("C ", 0) == 0) {
            // The length and code of the last finished command go along as the values before this
            // one, for the checks that a drive change kept them.
            results->push_back({last.length, 0, "", last.code, 0});
        } else if (results->empty()) {
            return false;
        } else if (line.size() > 5 && line.rfind("T ", 0) == 0 && line[4] == ' ') {
            results->back().length = std::stoi(line.substr(2, 2), nullptr, 16);
            results->back().prepared = line.substr(5);
        } else if (line.size() == 6 && line.rfind("R ", 0) == 0) {
            results->back().code = std::stoi(line.substr(2), nullptr, 16);
            // Taken only here, when the code is known; the tail line came earlier, so both values
            // are complete.
            last = results->back();
        } else {
            return false;
        }
    }
    return true;
}

namespace {

// Names match in either case, values only exactly: "comspec=C:\X" is found as "COMSPEC=C:\X" but
// not as "COMSPEC=c:\x". The entry must have an equals sign, as substr throws without one.
bool has_entry(const std::vector<std::string>& environment, const std::string& entry) {
    const size_t equals = entry.find('=');
    const std::string name = upper_case(entry.substr(0, equals));
    for (const std::string& found : environment) {
        const size_t at = found.find('=');
        if (upper_case(found.substr(0, at)) == name && found.substr(at) == entry.substr(equals)) {
            return true;
        }
    }
    return false;
}

}  // namespace

void expect_launch_outcome(const LaunchCase& row, const LaunchOutcome& outcome) {
    // Stops here on a different count, since the loop below indexes both lists together. The
    // children are guarded the same way.
    ASSERT_EQ(outcome.commands.size(), row.commands.size());
    for (size_t i = 0; i < row.commands.size(); ++i) {
        const LaunchCommand& command = row.commands[i];
        const LaunchCommandResult& result = outcome.commands[i];
        SCOPED_TRACE("command " + command.name + escape_text(command.tail));
        if (command.length == kept_tail) {
            EXPECT_EQ(result.length, result.length_before);
            // A tail left alone is still the row's text with its single CR, its blank not turned
            // into one.
            EXPECT_EQ(result.prepared, escape_text(command.tail + "\r"));
        } else {
            EXPECT_EQ(result.length, command.length);
            EXPECT_EQ(result.prepared, escape_text(command.prepared));
        }
        // A code the row gives as unknown_code falls through both branches and is not checked.
        if (command.code == kept_code) {
            EXPECT_EQ(result.code, result.code_before);
        } else if (command.code != unknown_code) {
            EXPECT_EQ(result.code, command.code);
        }
    }

    ASSERT_EQ(outcome.children.size(), row.children.size());
    for (size_t i = 0; i < row.children.size(); ++i) {
        const LaunchChild& expected = row.children[i];
        const LaunchRecord& child = outcome.children[i];
        SCOPED_TRACE("child " + expected.program);
        EXPECT_EQ(child.program, expected.program);
        EXPECT_EQ(child.tail_length, expected.tail_length);
        EXPECT_EQ(child.tail, expected.tail);
        if (!expected.first_fcb.empty()) {
            EXPECT_EQ(child.first_fcb, expected.first_fcb);
            EXPECT_EQ(child.second_fcb, expected.second_fcb);
        }
        for (const std::string& entry : outcome.environment) {
            // An entry with an empty value, such as "COMSPEC=", is not looked for in the child.
            if (entry.back() != '=') {
                EXPECT_TRUE(has_entry(child.environment, entry)) << entry;
            }
        }
    }

    LaunchFiles files = outcome.files;
    for (const std::string& recorder : row.recorders) {
        // Recorders are in the folder but not in the row's expected files. With them gone the
        // comparison is exact, so a stray file fails as a lost one does.
        files.erase(recorder);
    }
    EXPECT_EQ(files, row.files_after);

    // Must hold before screen[0] is read below; with no lines, a row that expects a blank screen
    // would pass unchecked.
    ASSERT_FALSE(outcome.screen.empty());
    if (row.screen.empty()) {
        for (const std::string& line : outcome.screen) {
            EXPECT_EQ(line, std::string(line.size(), ' '));
        }
    } else {
        // An interpreter may have moved to a new line before it wrote.
        std::string first = outcome.screen[0];
        for (const std::string& line : outcome.screen) {
            if (line != std::string(line.size(), ' ')) {
                first = line;
                break;
            }
        }
        // Only the start of the first line with text is compared, so a row may give just the
        // beginning of a message. On a blank screen the first line stays chosen and the comparison
        // fails.
        EXPECT_EQ(first.substr(0, row.screen.size()), row.screen);
    }
}
