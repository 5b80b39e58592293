/*
 * Builds the cases in which the menu starts a recording program, and judges what that program
 * logged. A row supplies the keys, files and expected tail; child_dos_case turns it into a folder
 * on disk and a DosCase, and expect_child_outcome compares the resulting RECORD.LOG with the same
 * row. The expected block size comes separately, from the link map.
 */
#include "cases/child_cases.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "support/record_log.h"
#include "support/runner_tools.h"
#include "support/test_text.h"

std::vector<ChildCase> child_cases() {
    const std::string condition = "conditions\r\n";
    // Lengths leave out the CR: a blank, 11 characters, a blank and 11 more make 24, and "/C
    // RENAME " adds 10 for 34.
    return {
        {"entry 1 starts RENAME.COM with the activation tail",
         "1\r",
         {{"KEPCERT.BAK", condition}},
         "RENAME.COM",
         false,
         24,
         " kepCERT.BAK kepCERT.DAT\r",
         "\r"},
        {"entry 1 starts the interpreter with /C RENAME and the activation tail",
         "1\r",
         {{"KEPCERT.BAK", condition}},
         "CMD.COM",
         true,
         34,
         "/C RENAME  kepCERT.BAK kepCERT.DAT\r",
         "\r"},
        {"entry 3 starts the interpreter with /C rename and the parking tail",
         "3\r",
         {{"KEPCERT.DAT", condition}, {"EXHIBIT.2", "exhibit 2\r\n"}},
         "CMD.COM",
         true,
         34,
         "/C rename  kepcert.dat kepcert.bak\r",
         "\r"},
    };
}

int kept_paragraphs_from_map() {
    constexpr int paragraphs_past_stack_start = 0x60;
    const long stack_start = dos_map_symbol("CERTMENU.COM", "__stack_start");
    // A map offset of 1230h, for example, gives 123h + 60h = 183h paragraphs.
    return stack_start < 0 ? -1 : static_cast<int>(stack_start / 16) + paragraphs_past_stack_start;
}

DosCase child_dos_case(const ChildCase& row, const std::string& folder,
                       const std::string& recorder) {
    for (const auto& [name, bytes] : row.files) {
        // Binary mode keeps each CR LF as given, and the temporary stream closes at the end of the
        // statement, so the bytes are written before the case is returned.
        std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
    }
    std::ofstream(folder + "/" + row.recorder, std::ios::binary) << recorder;
    DosCase test;
    test.folder = folder;
    test.keys = row.keys;
    if (row.interpreter) {
        test.environment = {"COMSPEC=$HERE\\" + row.recorder};
    }
    return test;
}

void expect_child_outcome(const ChildCase& row, const DosCaseResult& result, int kept) {
    EXPECT_TRUE(result.completed);
    EXPECT_EQ(result.return_code, 0);
    const auto log = result.outputs.find("RECORD.LOG");
    // A failed ASSERT returns from this function, so the end iterator is never dereferenced.
    ASSERT_NE(log, result.outputs.end()) << "the recorder did not run";
    std::vector<LaunchRecord> records;
    std::string error;
    ASSERT_TRUE(parse_record_log(log->second, &records, &error)) << error;
    // Exactly one launch is accepted, which also makes records[0] valid.
    ASSERT_EQ(records.size(), 1u);
    const LaunchRecord& child = records[0];
    EXPECT_EQ(child.tail_length, row.tail_length);
    EXPECT_EQ(escape_text(child.tail), escape_text(row.tail));
    // A record without these bytes compares as "(none)" and fails against the row's CR.
    EXPECT_EQ(escape_text(child.after_tail.value_or("(none)")), escape_text(row.after_tail))
        << "the tail area after the CR";
    EXPECT_EQ(child.cursor_row, 22) << "the cursor's row, from 0";
    EXPECT_EQ(child.cursor_column, 0) << "the cursor's column, from 0";
    EXPECT_EQ(child.parent_block_owner, child.parent_segment);
    EXPECT_EQ(child.parent_block_paragraphs, kept) << "paragraphs the parent keeps";
}
