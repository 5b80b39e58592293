// The reader of the recording programs' log.
#include <gtest/gtest.h>

#include "support/record_log.h"
#include "support/test_text.h"

namespace {

// A complete record, which the refusal cases below edit one at a time. Numbers are hexadecimal:
// TAIL 18 is 24, the characters before the CR less the trailing blank.
const char valid_record[] =
    "RECORD\r\n"
    "PROGRAM C:\\CASE01\\RENAME.COM\r\n"
    "TAIL 18 %20kepcert.dat%20kepcert.bak%20%0D\r\n"
    "AFTER %0D%0D\r\n"
    "FCB1 %00KEPCERT%20DAT\r\n"
    "FCB2 %00KEPCERT%20BAK\r\n"
    "ENV PATH=\r\n"
    "ENV A=50%25%20off\r\n"
    "MEMORY 8F3A\r\n"
    "PARENT 0B2C 0B2C 028E\r\n"
    "CURSOR 16 00\r\n"
    "END\r\n";

TEST(RecordLog, ReadsRecordsWithTheirEscapes) {
    std::vector<LaunchRecord> records;
    std::string error;
    // This record ends its lines with LF alone and has no PROGRAM, AFTER, ENV, MEMORY, PARENT or
    // CURSOR line, so one log covers both line endings and the absent fields.
    const std::string second =
        "RECORD\nTAIL 00 %0D\nFCB1 %00%20%20%20%20%20%20%20%20%20%20%20\n"
        "FCB2 %00%20%20%20%20%20%20%20%20%20%20%20\nEND\n";
    ASSERT_TRUE(parse_record_log(valid_record + second, &records, &error)) << error;
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].program, "C:\\CASE01\\RENAME.COM");
    EXPECT_EQ(records[0].tail_length, 0x18);
    EXPECT_EQ(records[0].tail, " kepcert.dat kepcert.bak \r");
    // The explicit length keeps the leading NUL, the drive byte, in the string; 12 is that byte,
    // the name padded to eight and three for the extension.
    EXPECT_EQ(records[0].first_fcb, std::string("\0KEPCERT DAT", 12));
    EXPECT_EQ(records[0].second_fcb, std::string("\0KEPCERT BAK", 12));
    EXPECT_EQ(records[0].environment, (std::vector<std::string>{"PATH=", "A=50% off"}));
    EXPECT_EQ(records[0].largest_free_block, 0x8F3A);
    EXPECT_EQ(records[0].after_tail, "\r\r");
    EXPECT_EQ(records[0].parent_segment, 0x0B2C);
    EXPECT_EQ(records[0].parent_block_owner, 0x0B2C);
    EXPECT_EQ(records[0].parent_block_paragraphs, 0x028E);
    EXPECT_EQ(records[0].cursor_row, 0x16);
    EXPECT_EQ(records[0].cursor_column, 0);
    // The lines of the DOS recorder alone are optional.
    EXPECT_EQ(records[1].largest_free_block, -1);
    // An absent AFTER line is told apart from one with empty text.
    EXPECT_FALSE(records[1].after_tail.has_value());
    EXPECT_EQ(records[1].parent_block_paragraphs, -1);
    EXPECT_EQ(records[1].cursor_row, -1);
    // Escaping gives back the log's own spelling, with upper-case hex digits.
    EXPECT_EQ(escape_text(records[0].tail), "%20kepcert.dat%20kepcert.bak%20%0D");
}

TEST(RecordLog, RefusesWhatIsNotInTheFormat) {
    struct Broken {
        const char* name;
        const char* line;         // in the valid record
        const char* replacement;  // what it becomes
    };
    // Each case makes one change to the valid record, so a refusal comes from that change.
    const Broken broken[] = {
        {"a blank left unescaped", "ENV A=50%25%20off\r\n", "ENV A=50%25 off\r\n"},
        {"a cut escape", "ENV PATH=\r\n", "ENV PATH=%2\r\n"},
        {"lower-case hex", "MEMORY 8F3A", "MEMORY 8f3a"},
        {"an FCB of 11 bytes", "FCB1 %00KEPCERT", "FCB1 KEPCERT"},
        {"an unknown line", "ENV PATH=", "PATH="},
        {"no END", "END\r\n", ""},
        {"a parent without its block size", "PARENT 0B2C 0B2C 028E", "PARENT 0B2C 0B2C"},
        {"no TAIL", "TAIL 18 %20kepcert.dat%20kepcert.bak%20%0D\r\n", ""},
        {"a line before RECORD", "RECORD\r\n", "END\r\nRECORD\r\n"},
    };
    for (const Broken& change : broken) {
        std::string text = valid_record;
        // Only the first match is replaced, and `line` must occur in the record: a failed find
        // gives npos, at which replace throws.
        text.replace(text.find(change.line), std::string(change.line).size(), change.replacement);
        std::vector<LaunchRecord> records;
        std::string error;
        EXPECT_FALSE(parse_record_log(text, &records, &error)) << change.name;
    }
}

}  // namespace
