// The runner of the DOSes under qemu itself: return codes exact, file dates, times and
// attributes in and out of the disk image, a clean environment for each
// case, and a case that runs out of keys stopped at its time limit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "dos/dos.h"
#include "qemu/this_dos.h"
#include "support/record_log.h"
#include "support/screen_texts.h"
#include "support/temporary_folder.h"

namespace fs = std::filesystem;

namespace {

void write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A .COM that ends with the given return code: mov ax, 4Cxxh; int 21h.
std::string exit_program(int code) {
    return {'\xB8', static_cast<char>(code), '\x4C', '\xCD', '\x21'};
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(QEMU_SUITE(Harness), EntryZeroLeavesTheClosingLineAtTheTopAndCodeZero) {
    REQUIRE_THIS_DOS();
    const QemuRun run = run_this_dos({{"", "0\r", {}, {}, {}}});
    ASSERT_FALSE(run.timed_out) << run.log;
    const DosCaseResult& result = run.cases[0];
    ASSERT_TRUE(result.completed) << run.log;
    EXPECT_EQ(result.return_code, 0);
    EXPECT_EQ(result.screen[0], std::string(expected_closing_line) +
                                    std::string(80 - sizeof expected_closing_line + 1, ' '));
    for (int row = 1; row < 25; ++row) {
        EXPECT_EQ(result.screen[row], std::string(80, ' ')) << "row " << row;
    }
    EXPECT_EQ(result.cursor_row, 1);
    EXPECT_EQ(result.cursor_column, 0);
    EXPECT_TRUE(result.files.empty());
}

// Every digit of the code in each place, and the codes where FreeCOM's
// ERRORLEVEL (taken modulo 256) would overflow a wrong test, over two qemu
// starts side by side. The second program of a case sets the code: the
// code is the last command's.
TEST(QEMU_SUITE(Harness), ReturnCodeIsExactOverParallelStarts) {
    REQUIRE_THIS_DOS();
    const int codes[] = {0, 1, 7, 9, 10, 42, 99, 100, 128, 199, 200, 249, 250, 251, 254, 255};
    TemporaryFolder programs("qemu-codes");
    for (const int code : codes) {
        write(fs::path(programs.path()) / ("C" + std::to_string(code) + ".COM"),
              exit_program(code));
    }
    std::vector<DosCase> cases;
    for (const int code : codes) {
        cases.push_back({programs.path(),
                         "",
                         {},
                         {"CD>$OUT\\HERE.TXT", "C255", "C" + std::to_string(code)},
                         {}});
    }
    QemuOptions options;
    options.parallel_starts = 2;
    const auto start = std::chrono::steady_clock::now();
    const QemuRun run = run_this_dos(cases, options);
    const double seconds = seconds_since(start);
    ASSERT_FALSE(run.timed_out) << run.log;
    EXPECT_EQ(run.starts, 2);
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_TRUE(run.cases[i].completed) << "code " << codes[i];
        EXPECT_EQ(run.cases[i].return_code, codes[i]);
        // Each case has the folder of its place in the whole batch.
        const std::string number = std::to_string((i + 1) / 10) + std::to_string((i + 1) % 10);
        EXPECT_EQ(run.cases[i].outputs.at("HERE.TXT"), "C:\\CASE" + number + "\r\n");
    }
    printf("note: %zu cases in %.1f s over 2 qemu starts side by side (%.2f s a case)\n",
           cases.size(), seconds, seconds * 2 / static_cast<double>(cases.size()));
}

// Dates and times go onto the image exactly (a stamp given, a host file's
// own time as UTC) and come back exactly, also for a file the DOS's COPY
// made; the read-only bit reaches the guest, where DOS refuses to write or
// delete the file, and comes back.
TEST(QEMU_SUITE(Harness), DatesTimesAndAttributesGoInAndComeBackExactly) {
    REQUIRE_THIS_DOS();
    TemporaryFolder folder("qemu-stamps");
    const fs::path root = folder.path();
    write(root / "stamped.txt", "stamped\r\n");
    write(root / "host.txt", "host\r\n");
    write(root / "locked.txt", "locked\r\n");
    fs::create_directory(root / "sub");
    write(root / "sub" / "inner.txt", "inner\r\n");
    // 2010-06-15 08:30:44 UTC: the host file's own time.
    const struct timespec host_time[2] = {{1276590644, 0}, {1276590644, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (root / "host.txt").c_str(), host_time, 0), 0);

    DosCase test_case;
    test_case.folder = folder.path();
    test_case.stamps = {{"stamped.txt", {2001, 12, 31, 23, 59, 58}},
                        {"sub/inner.txt", {1980, 1, 1, 0, 0, 0}}};
    test_case.attributes = {{"locked.txt", attribute_read_only}};
    test_case.commands = {"COPY STAMPED.TXT COPY.TXT >NUL", "ECHO more>>LOCKED.TXT",
                          "DEL LOCKED.TXT", "ECHO made>SUB\\NEW.TXT"};
    const QemuRun run = run_this_dos({test_case});
    ASSERT_FALSE(run.timed_out) << run.log;
    const DosCaseResult& result = run.cases[0];
    ASSERT_TRUE(result.completed) << run.log;

    EXPECT_EQ(result.files, (std::map<std::string, std::string>{{"COPY.TXT", "stamped\r\n"},
                                                                {"HOST.TXT", "host\r\n"},
                                                                {"LOCKED.TXT", "locked\r\n"},
                                                                {"STAMPED.TXT", "stamped\r\n"},
                                                                {"SUB/INNER.TXT", "inner\r\n"},
                                                                {"SUB/NEW.TXT", "made\r\n"}}));
    ASSERT_EQ(result.entries.size(), result.files.size());
    const DosStamp stamped = {2001, 12, 31, 23, 59, 58};
    EXPECT_EQ(result.entries.at("STAMPED.TXT").stamp, stamped);
    EXPECT_EQ(result.entries.at("COPY.TXT").stamp, stamped);
    EXPECT_EQ(result.entries.at("HOST.TXT").stamp, (DosStamp{2010, 6, 15, 8, 30, 44}));
    EXPECT_EQ(result.entries.at("SUB/INNER.TXT").stamp, (DosStamp{1980, 1, 1, 0, 0, 0}));
    // The archive bit is the tools' and DOS's business: only the low bits count.
    for (const auto& [path, entry] : result.entries) {
        EXPECT_EQ(entry.attributes & 0x1F, path == "LOCKED.TXT" ? attribute_read_only : 0) << path;
    }
}

// The case's SET lines ($HERE: its folder) reach its program, and they and
// the runner's own variables are gone before the next case: its program
// sees the DOS's environment after boot alone.
TEST(QEMU_SUITE(Harness), EachCaseStartsFromTheDosEnvironment) {
    REQUIRE_THIS_DOS();
    const std::vector<std::string> record = {"$BIN\\RECORD"};
    const QemuRun run =
        run_this_dos({{"", "", {"PATH=$HERE", "COMSPEC=C:\\X.COM", "EXTRA=1"}, record, {}},
                      {"", "", {}, record, {}}});
    ASSERT_FALSE(run.timed_out) << run.log;
    std::vector<std::vector<std::string>> environments;
    for (const DosCaseResult& result : run.cases) {
        ASSERT_TRUE(result.completed);
        std::vector<LaunchRecord> records;
        std::string error;
        ASSERT_TRUE(parse_record_log(result.outputs.at("RECORD.LOG"), &records, &error)) << error;
        ASSERT_EQ(records.size(), 1u);
        environments.push_back(records[0].environment);
    }
    EXPECT_EQ(environments[0],
              (std::vector<std::string>{"PATH=C:\\CASE01", "COMSPEC=C:\\X.COM", "EXTRA=1"}));
    EXPECT_EQ(environments[1],
              (std::vector<std::string>{std::string("PATH=") + this_dos.path,
                                        std::string("COMSPEC=") + this_dos.comspec}));
}

// Keys that end within a line, without its CR: the DOS's buffered input
// then never ends the line (FreeDOS reads NULs for ever, MS-DOS waits; the
// program ends a run whose input has ended only before it asks for a
// line). The case is stopped at its time limit with the menu on its
// screen, and the cases around it keep their results: the one after runs
// in a new start.
TEST(QEMU_SUITE(Harness), CaseOutOfKeysStopsAtItsTimeLimitShowingItsScreen) {
    REQUIRE_THIS_DOS();
    QemuOptions options;
    options.case_timeout_seconds = 5;
    const auto start = std::chrono::steady_clock::now();
    const QemuRun run = run_this_dos(
        {{"", "0\r", {}, {}, {}}, {"", "5", {}, {}, {}}, {"", "0\r", {}, {}, {}}}, options);
    EXPECT_LT(seconds_since(start), 30);
    EXPECT_TRUE(run.timed_out);
    EXPECT_EQ(run.starts, 2);
    for (const size_t i : {0, 2}) {
        EXPECT_TRUE(run.cases[i].completed) << "case " << i + 1;
        EXPECT_FALSE(run.cases[i].timed_out) << "case " << i + 1;
        EXPECT_EQ(run.cases[i].return_code, 0) << "case " << i + 1;
    }
    const DosCaseResult& stopped = run.cases[1];
    EXPECT_FALSE(stopped.completed);
    EXPECT_TRUE(stopped.timed_out);
    for (const ExpectedLine& line : expected_menu_lines) {
        EXPECT_EQ(stopped.screen[line.row].substr(4, std::string(line.text).size()), line.text)
            << "row " << line.row;
    }
    // The prompt, the key echoed after it, and what the DOS echoes while it
    // waits (FreeDOS: the NULs it reads).
    const std::string prompt = "    Please enter your selection:";
    const std::string& row = stopped.screen[21];
    EXPECT_EQ(row.rfind(prompt, 0), 0u) << row;
    const std::string echoed = std::string("5") + this_dos.ended_input_echo;
    const size_t typed = row.find_first_not_of(' ', prompt.size());
    EXPECT_EQ(row.compare(typed, echoed.size(), echoed), 0) << row;
}

}  // namespace
