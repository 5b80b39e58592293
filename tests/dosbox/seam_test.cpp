// The real DOS layer under DOS: SEAMTEST checks every service from inside
// DOSBox, and the recording program reports what DOS gave it.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "cases/seam_checks.h"
#include "support/dosbox.h"
#include "support/record_log.h"

namespace {

TEST(DosLayer, EveryServiceWorksUnderDos) {
    REQUIRE_DOSBOX(false);
    DosboxCase seam;
    seam.keys = "hello\rabc\r";
    seam.commands = {"$BIN\\SEAMTEST $OUT\\SEAM.LOG < $KEYS"};
    DosboxCase record;
    record.environment = {"CERTTEST=two words"};
    record.commands = {"$BIN\\RECORD a.txt C:X.Y/Z", "$BIN\\RECORD"};

    DosboxOptions options;
    options.timeout_seconds = 30;
    const DosboxRun run = run_dosbox({seam, record}, options);
    ASSERT_FALSE(run.timed_out) << run.log;

    const DosboxCaseResult& checks = run.cases[0];
    EXPECT_EQ(checks.return_code, 0);
    ASSERT_EQ(checks.outputs.count("SEAM.LOG"), 1u);
    std::istringstream lines(checks.outputs.at("SEAM.LOG"));
    std::vector<std::string> passed, notes;
    for (std::string line; std::getline(lines, line);) {
        line.erase(line.find_last_not_of("\r") + 1);
        if (line.rfind("stamp_kept ", 0) == 0 || line.rfind("dta_after_launch ", 0) == 0) {
            notes.push_back(line);  // what DOS does, not what the layer does
            continue;
        }
        if (line.size() > 3 && line.compare(line.size() - 3, 3, " ok") == 0) {
            passed.push_back(line.substr(0, line.size() - 3));
        } else {
            ADD_FAILURE() << line;
        }
    }
    EXPECT_EQ(passed, seam_checks);
    EXPECT_TRUE(checks.files.empty()) << "SEAMTEST left files behind";
    for (const std::string& note : notes) {
        std::cout << "DOSBox: " << note << "\n";
    }

    const DosboxCaseResult& recorded = run.cases[1];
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
    EXPECT_NE(std::find(environment.begin(), environment.end(), "COMSPEC=Z:\\COMMAND.COM"),
              environment.end());
    EXPECT_GT(records[0].largest_free_block, 0x1000);
}

}  // namespace
