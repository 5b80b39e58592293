// run_command in DOSBox through the RUNDRV driver: the DOS recording
// program put in as RENAME.COM or RENAME.EXE shows the tail and FCBs that
// DOS hands a child, and without it DOSBox's own interpreter renames. All
// cases share one DOSBox start.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/dosbox.h"
#include "support/record_log.h"
#include "support/temporary_folder.h"

namespace fs = std::filesystem;

namespace {

enum Case {
    CurrentDirectory,
    PathOrder,
    Batch,
    Rename,
    ComspecSwitches,
    ComspecSlashes,
    NoComspec,
    InterpreterTail,
    DriveChange,
    case_count,
};

std::string read_bytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void write_bytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

class LaunchInDosbox : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!dosbox_available(false)) {
            return;
        }
        root_ = make_temporary_folder("launch");
        const std::string recorder = read_bytes(fs::path(CERTMENU_DOS_DIR) / "RECORD.COM");
        ASSERT_FALSE(recorder.empty());

        std::vector<DosboxCase> cases(case_count);
        auto folder = [](Case number) {
            const fs::path path = root_ / std::to_string(number);
            fs::create_directories(path);
            return path;
        };
        auto driver = [](DosboxCase* test, const std::string& lines) {
            test->commands = {"$BIN\\RUNDRV $OUT\\RUN.TXT < $KEYS"};
            test->keys = lines;
        };

        write_bytes(folder(CurrentDirectory) / "RENAME.COM", recorder);
        cases[CurrentDirectory].folder = folder(CurrentDirectory);
        cases[CurrentDirectory].environment = {"MARK=here"};
        driver(&cases[CurrentDirectory], "RENAME kepCERT.BAK kepCERT.DAT \r\n");

        // Found in the second PATH folder, whose name has a dot, as .EXE:
        // before the .COM of the third.
        const fs::path path_order = folder(PathOrder);
        fs::create_directories(path_order / "EMPTY");
        write_bytes(path_order / "DOS.OLD" / "RENAME.EXE", recorder);
        write_bytes(path_order / "BIN" / "RENAME.COM", recorder);
        cases[PathOrder].folder = path_order;
        const std::string here = "C:\\CASE0" + std::to_string(PathOrder + 1);
        cases[PathOrder].environment = {"PATH=" + here + "\\EMPTY;" + here + "\\DOS.OLD;" + here +
                                        "\\BIN"};
        driver(&cases[PathOrder], "RENAME a:one.txt two \r\n");

        // Started directly, the batch file would be loaded as a program.
        // (Not RENAME.BAT: DOSBox's interpreter takes that for its RENAME.)
        write_bytes(folder(Batch) / "GO.BAT", "@ECHO %1 %2>RAN.TXT\r\n");
        cases[Batch].folder = folder(Batch);
        driver(&cases[Batch], "GO.BAT A B \r\n");

        for (Case number : {Rename, ComspecSwitches, ComspecSlashes, NoComspec}) {
            write_bytes(folder(number) / "A.TXT", "first");
            cases[number].folder = folder(number);
            driver(&cases[number], "RENAME A.TXT B.TXT \r\n");
        }
        write_bytes(folder(Rename) / "C.TXT", "second");
        driver(&cases[Rename], "RENAME A.TXT B.TXT \r\nRENAME C.TXT B.TXT \r\n");
        cases[ComspecSwitches].environment = {"COMSPEC=Z:\\COMMAND.COM /E:512 /P"};
        cases[ComspecSlashes].environment = {"COMSPEC=Z:/COMMAND.COM"};
        cases[NoComspec].environment = {"COMSPEC="};

        // The recording program as the interpreter shows the "/C" tail.
        write_bytes(folder(InterpreterTail) / "CMD.COM", recorder);
        cases[InterpreterTail].folder = folder(InterpreterTail);
        cases[InterpreterTail].environment = {"COMSPEC=C:\\CASE0" +
                                              std::to_string(InterpreterTail + 1) + "\\CMD.COM"};
        driver(&cases[InterpreterTail], "RENAME kepCERT.BAK kepCERT.DAT \r\n");

        // D: is not mounted: the drive stays C: and the rename is made. A:
        // is always a drive of DOS: it becomes the default and the rename
        // finds nothing there. The last line goes back to C:.
        write_bytes(folder(DriveChange) / "A.TXT", "first");
        cases[DriveChange].folder = folder(DriveChange);
        driver(&cases[DriveChange],
               "D: \r\nRENAME A.TXT B.TXT \r\nA: \r\nRENAME B.TXT C.TXT \r\nC: \r\n");

        run_ = std::make_unique<DosboxRun>(run_dosbox(cases));
    }

    static void TearDownTestSuite() {
        remove_temporary_folder(root_);
        run_.reset();
    }

    void SetUp() override {
        REQUIRE_DOSBOX(false);
        ASSERT_TRUE(run_ != nullptr);
        ASSERT_FALSE(run_->timed_out) << run_->log;
    }

    static const DosboxCaseResult& result(Case number) {
        const DosboxCaseResult& result = run_->cases[number];
        EXPECT_TRUE(result.completed) << "case " << number << "\n" << run_->log;
        return result;
    }

    static std::string output(Case number, const std::string& name) {
        const auto& outputs = run_->cases[number].outputs;
        const auto file = outputs.find(name);
        return file == outputs.end() ? "" : file->second;
    }

    static std::vector<LaunchRecord> records(Case number) {
        std::vector<LaunchRecord> parsed;
        std::string error;
        EXPECT_TRUE(parse_record_log(output(number, "RECORD.LOG"), &parsed, &error)) << error;
        return parsed;
    }

    static bool screen_blank(const DosboxCaseResult& result) {
        for (const std::string& row : result.screen) {
            if (row != std::string(80, ' ')) {
                return false;
            }
        }
        return true;
    }

    static inline fs::path root_;
    static inline std::unique_ptr<DosboxRun> run_;
};

TEST_F(LaunchInDosbox, ProgramInTheCurrentDirectoryGetsTheCountedTailAndFcbs) {
    result(CurrentDirectory);
    const std::vector<LaunchRecord> runs = records(CurrentDirectory);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].program, "C:\\CASE01\\RENAME.COM");
    EXPECT_EQ(runs[0].tail_length, 24);
    EXPECT_EQ(runs[0].tail, " kepCERT.BAK kepCERT.DAT\r");
    EXPECT_EQ(runs[0].first_fcb, std::string("\0KEPCERT BAK", 12));
    EXPECT_EQ(runs[0].second_fcb, std::string("\0KEPCERT DAT", 12));
    EXPECT_NE(std::find(runs[0].environment.begin(), runs[0].environment.end(), "MARK=here"),
              runs[0].environment.end());
    EXPECT_EQ(output(CurrentDirectory, "RUN.TXT"),
              "C RENAME\r\nT 18 %20kepCERT.BAK%20kepCERT.DAT%0D%0D\r\nR 0000\r\n");
}

TEST_F(LaunchInDosbox, PathFoldersAreTriedInOrderWithComBeforeExe) {
    result(PathOrder);
    const std::vector<LaunchRecord> runs = records(PathOrder);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].program, "C:\\CASE02\\DOS.OLD\\RENAME.EXE");
    EXPECT_EQ(runs[0].tail_length, 14);
    EXPECT_EQ(runs[0].tail, " a:one.txt two\r");
    EXPECT_EQ(runs[0].first_fcb, std::string("\1ONE     TXT", 12));
    EXPECT_EQ(runs[0].second_fcb, std::string("\0TWO        ", 12));
}

TEST_F(LaunchInDosbox, BatchFileRunsThroughTheInterpreter) {
    const DosboxCaseResult& batch = result(Batch);
    EXPECT_EQ(batch.files.count("RAN.TXT"), 1u);
    EXPECT_EQ(batch.files.count("RAN.TXT") ? batch.files.at("RAN.TXT") : "", "A B\r\n");
}

TEST_F(LaunchInDosbox, InterpreterRenamesAndNeverReplaces) {
    const DosboxCaseResult& rename = result(Rename);
    EXPECT_EQ(rename.files,
              (std::map<std::string, std::string>{{"B.TXT", "first"}, {"C.TXT", "second"}}));
    // DOSBox's interpreter refuses the second rename without a message and
    // ends with return code 0 either way.
    EXPECT_EQ(output(Rename, "RUN.TXT"),
              "C RENAME\r\nT 0C %20A.TXT%20B.TXT%0D%0D\r\nR 0000\r\n"
              "C RENAME\r\nT 0C %20C.TXT%20B.TXT%0D%0D\r\nR 0000\r\n");
    EXPECT_TRUE(screen_blank(rename));
}

TEST_F(LaunchInDosbox, InterpreterGetsTheCommandLineAfterSlashC) {
    result(InterpreterTail);
    const std::vector<LaunchRecord> runs = records(InterpreterTail);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].program, "C:\\CASE08\\CMD.COM");
    EXPECT_EQ(runs[0].tail_length, 34);
    EXPECT_EQ(runs[0].tail, "/C RENAME  kepCERT.BAK kepCERT.DAT\r");
    EXPECT_EQ(runs[0].first_fcb, std::string("\0KEPCERT BAK", 12));
    EXPECT_EQ(runs[0].second_fcb, std::string("\0KEPCERT DAT", 12));
}

TEST_F(LaunchInDosbox, ComspecPathEndsAtABlankOrSlash) {
    const struct {
        Case number;
        bool renamed;
    } cases[] = {{ComspecSwitches, true}, {ComspecSlashes, false}, {NoComspec, false}};
    for (const auto& test : cases) {
        const DosboxCaseResult& run = result(test.number);
        EXPECT_EQ(run.files.count("B.TXT"), test.renamed ? 1u : 0u) << test.number;
        EXPECT_EQ(run.files.count("A.TXT"), test.renamed ? 0u : 1u) << test.number;
        if (!test.renamed) {
            EXPECT_TRUE(screen_blank(run)) << test.number;
        }
    }
}

// A letter and colon only selects the drive: the tail is left as it was,
// its length byte included, and no return code is recorded.
TEST_F(LaunchInDosbox, DriveChangeKeepsTheDefaultDriveWhenThereIsNone) {
    const DosboxCaseResult& change = result(DriveChange);
    EXPECT_EQ(change.files, (std::map<std::string, std::string>{{"B.TXT", "first"}}));
    EXPECT_EQ(output(DriveChange, "RUN.TXT"),
              "C D:\r\nT 00 %20%0D\r\nR 0000\r\n"
              "C RENAME\r\nT 0C %20A.TXT%20B.TXT%0D%0D\r\nR 0000\r\n"
              "C A:\r\nT 0C %20%0D\r\nR 0000\r\n"
              "C RENAME\r\nT 0C %20B.TXT%20C.TXT%0D%0D\r\nR 0000\r\n"
              "C C:\r\nT 0C %20%0D\r\nR 0000\r\n");
}

}  // namespace
