// run_command on the host platform with real children: the tests'
// recording program put in as RENAME.COM or RENAME.EXE shows the tail and
// FCBs a child receives, and without it the stand-in interpreter renames.
#include <fstream>
#include <sstream>

#include "launch/command.h"
#include "launch/launch_fixture.h"
#include "launch/launch_record.h"
#include "support/record_log.h"

namespace {

class RunCommandOnHost : public LaunchTest {
  protected:
    void SetUp() override {
        LaunchTest::SetUp();
        host_set_launch_hook(nullptr);
    }

    // The recording program at `path` (relative to the folder).
    void put_recorder(const std::string& path) {
        std::ifstream program(CERTMENU_HOST_PROGRAMS "/RECORD.COM", std::ios::binary);
        std::stringstream bytes;
        bytes << program.rdbuf();
        ASSERT_FALSE(bytes.str().empty());
        put(path, bytes.str(), 0755);
    }

    std::vector<LaunchRecord> records(const std::string& log) {
        std::vector<LaunchRecord> parsed;
        std::string error;
        EXPECT_TRUE(parse_record_log(content(log), &parsed, &error)) << error;
        return parsed;
    }

    bool screen_blank() const {
        for (int row = 0; row < screen_rows; ++row) {
            if (host_screen_row(row) != std::string(screen_columns, ' ')) {
                return false;
            }
        }
        return true;
    }
};

using Paths = std::vector<std::string>;

TEST_F(RunCommandOnHost, RecorderInTheCurrentDirectoryGetsTheCountedTailAndFcbs) {
    put_recorder("RENAME.COM");
    const std::vector<std::string> environment = {"PATH=BIN", "COMSPEC=Z:\\COMMAND.COM",
                                                  "OTHER=a b"};
    use_environment(environment);
    TailBuffer tail(" kepCERT.BAK kepCERT.DAT \r");
    run_command("RENAME", tail.text());

    EXPECT_EQ(launched_paths(), Paths{"RENAME.com"});
    EXPECT_EQ(last_return_code(), 0);
    const std::vector<LaunchRecord> runs = records("RECORD.LOG");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].program, folder_ + "/RENAME.COM");
    EXPECT_EQ(runs[0].tail_length, 24);
    EXPECT_EQ(runs[0].tail, " kepCERT.BAK kepCERT.DAT\r");
    EXPECT_EQ(runs[0].first_fcb, std::string("\0KEPCERT BAK", 12));
    EXPECT_EQ(runs[0].second_fcb, std::string("\0KEPCERT DAT", 12));
    EXPECT_EQ(runs[0].environment, environment);
}

TEST_F(RunCommandOnHost, RecorderOnPathIsFoundAfterTheEarlierCandidates) {
    put("EMPTY/");
    put("BIN/");
    put_recorder("BIN/RENAME.EXE");
    use_environment({"PATH=EMPTY;BIN;NEVER", "COMSPEC=Z:\\COMMAND.COM"});
    TailBuffer tail(" a:one.txt two \r");
    run_command("RENAME", tail.text());

    EXPECT_EQ(launched_paths(), (Paths{"RENAME.com", "RENAME.exe", "EMPTY\\RENAME.com",
                                       "EMPTY\\RENAME.exe", "BIN\\RENAME.com", "BIN\\RENAME.exe"}));
    const std::vector<LaunchRecord> runs = records("BIN/RECORD.LOG");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].tail_length, 14);
    EXPECT_EQ(runs[0].tail, " a:one.txt two\r");
    EXPECT_EQ(runs[0].first_fcb, std::string("\1ONE     TXT", 12));
    EXPECT_EQ(runs[0].second_fcb, std::string("\0TWO        ", 12));
}

TEST_F(RunCommandOnHost, BatchFileIsLeftToTheInterpreter) {
    put_recorder("RENAME.BAT");
    TailBuffer tail(" A B\r");
    run_command("RENAME.BAT", tail.text());
    EXPECT_EQ(launched_paths(), Paths{"Z:\\COMMAND.COM"});
    EXPECT_FALSE(exists("RECORD.LOG"));
    EXPECT_EQ(host_screen_row(0).substr(0, 24), "Bad command or file name");
}

TEST_F(RunCommandOnHost, InterpreterRenamesAndNeverReplaces) {
    put("A.TXT", "first");
    TailBuffer tail(" A.TXT B.TXT \r");
    run_command("RENAME", tail.text());
    EXPECT_EQ(host_names(), (std::set<std::string>{"B.TXT"}));
    EXPECT_EQ(content("B.TXT"), "first");
    EXPECT_EQ(last_return_code(), 0);
    EXPECT_TRUE(screen_blank());

    put("A.TXT", "second");
    TailBuffer again(" A.TXT B.TXT \r");
    run_command("RENAME", again.text());
    EXPECT_EQ(content("A.TXT"), "second");
    EXPECT_EQ(content("B.TXT"), "first");
    EXPECT_EQ(last_return_code(), 1);
    EXPECT_EQ(host_screen_row(0).substr(0, 37), "Duplicate file name or file not found");
}

TEST_F(RunCommandOnHost, InterpreterNamedByComspec) {
    const struct {
        std::vector<std::string> environment;
        bool renamed;
    } cases[] = {
        {{"COMSPEC=Z:\\COMMAND.COM /E:512 /P"}, true},
        {{"comspec=z:\\command.com"}, true},
        {{"COMSPEC=Z:/COMMAND.COM"}, false},
        {{"PATH="}, false},
    };
    for (const auto& test : cases) {
        put("A.TXT", "data");
        use_environment(test.environment);
        host_reset_screen();
        TailBuffer tail(" A.TXT B.TXT \r");
        run_command("RENAME", tail.text());
        const std::string label = test.environment.front();
        EXPECT_EQ(exists("B.TXT"), test.renamed) << label;
        EXPECT_NE(exists("A.TXT"), test.renamed) << label;
        // A launch that fails shows nothing.
        EXPECT_TRUE(screen_blank()) << label;
        remove((folder_ + "/B.TXT").c_str());
    }
}

}  // namespace
