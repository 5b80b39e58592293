// The stand-in interpreter, reached as Z:\COMMAND.COM through load and
// execute: RENAME and REN as DOS runs them, never replacing a file.
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "linux/launch.h"
#include "support/host_folder.h"

namespace {

// One text serves both refusals, so a row expecting it shows which case it is only through its
// files.
constexpr char not_renamed[] = "Duplicate file name or file not found";
constexpr char bad_command[] = "Bad command or file name";

using Files = std::map<std::string, std::string>;

// The keys of both maps are host file names in exact case: a renamed file must appear in upper
// case, while a refused one must keep its spelling, as "a.txt" does.
struct InterpreterCase {
    Files before;
    const char* tail;
    Files after;
    const char* message;  // on the screen's first row
    uint16_t return_code;
};

class Interpreter : public HostFolder {
  protected:
    // The launch record is a global that outlives each test and launch() fills in only its tail
    // and block, so both FCBs are blanked here to keep out names left by an earlier test.
    void SetUp() override {
        HostFolder::SetUp();
        fill_fcb(&test_launch.first_fcb, 0, "", "");
        fill_fcb(&test_launch.second_fcb, 0, "", "");
    }

    Files files() const {
        Files found;
        for (const std::string& name : host_names()) {
            found[name] = content(name);
        }
        return found;
    }
};

TEST_F(Interpreter, RenamesAsDosDoes) {
    const InterpreterCase cases[] = {
        {{{"a.txt", "A"}}, "/C RENAME a.txt b.txt", {{"B.TXT", "A"}}, "", 0},
        {{{"kepCERT.DAT", "K"}},
         "/C rename  KEPCERT.dat kepcert.bak",
         {{"KEPCERT.BAK", "K"}},
         "",
         0},
        {{{"a.txt", "A"}}, "/c Ren A.TXT noext.", {{"NOEXT", "A"}}, "", 0},
        // Refused: the new name exists (in any case), or the old one does not.
        {{{"a.txt", "A"}, {"B.TXT", "B"}},
         "/C REN a.txt b.txt",
         {{"a.txt", "A"}, {"B.TXT", "B"}},
         not_renamed,
         1},
        {{{"a.txt", "A"}, {"b.TXT", "B"}},
         "/C REN a.txt B.txt",
         {{"a.txt", "A"}, {"b.TXT", "B"}},
         not_renamed,
         1},
        {{{"a.txt", "A"}}, "/C REN a.txt A.TXT", {{"a.txt", "A"}}, not_renamed, 1},
        {{{"b.txt", "B"}}, "/C REN a.txt b.txt", {{"b.txt", "B"}}, not_renamed, 1},
        {{{"a.txt", "A"}}, "/C REN a.txt", {{"a.txt", "A"}}, "Invalid number of parameters", 1},
        {{{"a.txt", "A"}}, "/C REN *.txt *.bak", {{"a.txt", "A"}}, "Invalid parameter", 1},
        {{{"a.txt", "A"}}, "/C DEL a.txt", {{"a.txt", "A"}}, bad_command, 1},
        {{{"a.txt", "A"}}, "REN a.txt b.txt", {{"a.txt", "A"}}, "CERTMENU's stand-in", 1},
    };
    // The rows share one folder and one screen, so each pass must start with both empty.
    for (const InterpreterCase& test : cases) {
        for (const auto& [name, text] : test.before) {
            put(name, text);
        }
        host_reset_screen();
        const DosResult result = launch("Z:\\COMMAND.COM", test.tail);
        // A refused command still counts as a successful launch: the interpreter itself ran, and
        // the refusal shows only in its return code and message.
        ASSERT_FALSE(result.failed) << test.tail;
        EXPECT_EQ(dos_child_return_code(), test.return_code) << test.tail;
        EXPECT_EQ(files(), test.after) << test.tail;
        const std::string message = test.message;
        // The added blank makes the match end where the message ends. With an empty message one
        // character is compared, so the row must start with a blank.
        EXPECT_EQ(host_screen_row(0).substr(0, message.size() + 1), message + " ") << test.tail;
        if (!message.empty()) {
            // CR LF after the message: the cursor is at the start of row 1.
            EXPECT_EQ(host_screen().cursor_row, 1) << test.tail;
            EXPECT_EQ(host_screen().cursor_column, 0) << test.tail;
        }
        // Files left here would join the next row's starting set and break its comparison.
        for (const std::string& name : host_names()) {
            unlink((folder_ + "/" + name).c_str());
        }
    }
}

// Where a file system has no rename that refuses to replace, RENAME links
// the new name and then unlinks the old one; a run killed between the two
// leaves one file under both names, and the same RENAME completes it. Two
// files of the same bytes are still two files: refused.
TEST_F(Interpreter, CompletesARenameCutShort) {
    put("kepCERT.DAT", "K");
    ASSERT_EQ(link((folder_ + "/kepCERT.DAT").c_str(), (folder_ + "/KEPCERT.BAK").c_str()), 0);
    ASSERT_FALSE(launch("Z:\\COMMAND.COM", "/C RENAME kepcert.dat kepcert.bak").failed);
    EXPECT_EQ(dos_child_return_code(), 0);
    EXPECT_EQ(files(), (Files{{"KEPCERT.BAK", "K"}}));
    struct stat status;
    ASSERT_EQ(stat((folder_ + "/KEPCERT.BAK").c_str(), &status), 0);
    EXPECT_EQ(status.st_nlink, 1u);

    put("a.txt", "A");
    put("B.TXT", "A");
    ASSERT_FALSE(launch("Z:\\COMMAND.COM", "/C REN a.txt b.txt").failed);
    EXPECT_EQ(dos_child_return_code(), 1);
    EXPECT_EQ(files(), (Files{{"B.TXT", "A"}, {"KEPCERT.BAK", "K"}, {"a.txt", "A"}}));
}

TEST_F(Interpreter, RenamesReadOnlyFilesAndFilesInFolders) {
    put("locked.txt", "L", 0444);
    put("sub/");
    put("sub/inner.txt", "I");
    ASSERT_FALSE(launch("Z:\\COMMAND.COM", "/C REN locked.txt open.txt").failed);
    EXPECT_EQ(dos_child_return_code(), 0);
    // The new name carries no folder, so the file must stay in the folder of the old one.
    ASSERT_FALSE(launch("Z:\\COMMAND.COM", "/C REN SUB\\INNER.TXT OUTER.TXT").failed);
    EXPECT_EQ(dos_child_return_code(), 0);
    EXPECT_EQ(host_names(), (std::set<std::string>{"OPEN.TXT", "sub"}));
    EXPECT_EQ(host_names("sub"), std::set<std::string>{"OUTER.TXT"});
    struct stat status;
    ASSERT_EQ(stat("OPEN.TXT", &status), 0);
    // 0222 masks the three write bits: 0444 leaves 0, whereas a file recreated as 0644 would leave
    // 0200.
    EXPECT_EQ(status.st_mode & 0222, 0u);
}

}  // namespace
