// The real DOS layer on FreeDOS: SEAMTEST checks every service, a date and
// time put on the disk read back exactly through dos_get_file_stamp, and
// the recording program reports what DOS gave it. One qemu start.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>

#include "cases/seam_checks.h"
#include "support/freedos.h"
#include "support/record_log.h"
#include "support/temporary_folder.h"

namespace {

TEST(FreedosDosLayer, EveryServiceWorksAndStampsReadBackExactly) {
    REQUIRE_FREEDOS();
    DosCase seam;
    seam.keys = "hello\rabc\r";
    seam.commands = {"$BIN\\SEAMTEST $OUT\\SEAM.LOG < $KEYS"};

    // Stamps whose date and time words differ, so that the two registers
    // swapped would show: the last second DOS can store on 31 December 2001
    // and the first of DOS's calendar.
    struct Stamped {
        const char* name;
        DosStamp stamp;
        const char* read_back;  // "<date> <time>" as SEAMTEST writes them
    };
    const Stamped stamped[] = {
        {"LATE.DAT", {2001, 12, 31, 23, 59, 58}, "2B9F BF7D\r\n"},
        {"FIRST.DAT", {1980, 1, 1, 0, 0, 0}, "0021 0000\r\n"},
    };
    TemporaryFolder stamp_folder("seam-stamps");
    DosCase stamps;
    stamps.folder = stamp_folder.path();
    for (const Stamped& file : stamped) {
        std::ofstream(stamp_folder.path() + "/" + file.name) << file.name;
        stamps.stamps[file.name] = file.stamp;
        stamps.commands.push_back("$BIN\\SEAMTEST STAMP " + std::string(file.name) + " $OUT\\" +
                                  file.name);
    }

    DosCase record;
    record.environment = {"CERTTEST=two words"};
    record.commands = {"$BIN\\RECORD a.txt C:X.Y/Z", "$BIN\\RECORD"};

    FreedosOptions options;
    options.parallel_starts = 3;
    const FreedosRun run = run_freedos({seam, stamps, record}, options);
    ASSERT_FALSE(run.timed_out) << run.log;

    // Every check passes. FreeDOS stores the date and time that 5701h sets,
    // as DOS does: the stamp set is the stamp read back.
    const DosCaseResult& checks = run.cases[0];
    EXPECT_EQ(checks.return_code, 0);
    ASSERT_EQ(checks.outputs.count("SEAM.LOG"), 1u);
    std::istringstream lines(checks.outputs.at("SEAM.LOG"));
    std::vector<std::string> passed;
    for (std::string line; std::getline(lines, line);) {
        line.erase(line.find_last_not_of("\r") + 1);
        if (line.rfind("dta_after_launch ", 0) == 0) {
            std::cout << "FreeDOS: " << line << "\n";  // DOS's business, not the layer's
        } else if (line.rfind("stamp_kept ", 0) == 0) {
            EXPECT_EQ(line, "stamp_kept yes");
        } else if (line.size() > 3 && line.compare(line.size() - 3, 3, " ok") == 0) {
            passed.push_back(line.substr(0, line.size() - 3));
        } else {
            ADD_FAILURE() << line;
        }
    }
    EXPECT_EQ(passed, seam_checks);
    EXPECT_TRUE(checks.files.empty()) << "SEAMTEST left files behind";

    const DosCaseResult& read_back = run.cases[1];
    EXPECT_EQ(read_back.return_code, 0);
    for (const Stamped& file : stamped) {
        EXPECT_EQ(read_back.entries.at(file.name).stamp, file.stamp) << "on the disk";
        const auto output = read_back.outputs.find(file.name);
        ASSERT_NE(output, read_back.outputs.end()) << file.name;
        EXPECT_EQ(output->second, file.read_back) << file.name << " " << file.stamp;
    }

    // FreeCOM parses the FCBs as DOS does: a drive letter is its number.
    const DosCaseResult& recorded = run.cases[2];
    EXPECT_EQ(recorded.return_code, 0);
    std::vector<LaunchRecord> records;
    std::string error;
    ASSERT_TRUE(parse_record_log(recorded.outputs.at("RECORD.LOG"), &records, &error)) << error;
    ASSERT_EQ(records.size(), 2u);  // the second run appended
    EXPECT_EQ(records[0].program, "C:\\BIN\\RECORD.COM");
    EXPECT_EQ(records[0].tail_length, 14);
    EXPECT_EQ(records[0].tail, " a.txt C:X.Y/Z\r");
    EXPECT_EQ(records[0].first_fcb, std::string("\0A       TXT", 12));
    EXPECT_EQ(records[0].second_fcb, std::string("\3X       Y  ", 12));
    EXPECT_EQ(records[1].tail_length, 0);
    EXPECT_EQ(records[1].tail, "\r");
    EXPECT_EQ(records[1].first_fcb, std::string("\0           ", 12));
    const auto& environment = records[0].environment;
    EXPECT_NE(std::find(environment.begin(), environment.end(), "CERTTEST=two words"),
              environment.end());
    EXPECT_NE(std::find(environment.begin(), environment.end(), "COMSPEC=A:\\COMMAND.COM"),
              environment.end());
    EXPECT_GT(records[0].largest_free_block, 0x1000);
}

}  // namespace
