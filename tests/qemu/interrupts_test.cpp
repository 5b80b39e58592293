// CERTMENU.COM when the user or DOS interrupts it, on a DOS under qemu: a Ctrl-C or
// Ctrl-Break at a chosen DOS call (BREAKIN.COM puts the key in the keyboard
// buffer just before it, with BREAK ON so that DOS looks for it). Without
// the program's handlers both DOSes end the run there: in the copy (a
// 65,520-byte or empty EXHIBIT.TPL left), at its set-date call (today's
// date), at the rename's launch (the template gone, the condition file
// still parked, no message), and, before the handler went in just after
// the entry, at the line feed after it and at the set-vector call. Once DOS
// has taken an entry that the menu accepts the flow runs to its end; at the
// prompt and after a refused entry Ctrl-C still ends the run as DOS ends
// it. Each run
// goes through a second COMMAND.COM (so BREAKIN counts from the second
// program start): when DOS ends a program at a Ctrl-C, the batch's own
// would stop to ask whether to end the batch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qemu/this_dos.h"
#include "support/runner_tools.h"
#include "support/screen_texts.h"
#include "support/temporary_folder.h"

namespace fs = std::filesystem;

namespace {

// More than two copy buffers' worth (65,520 bytes each), so that a copy
// makes several reads and writes; every 256 bytes differ.
std::string template_bytes(size_t size, char seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(seed + i + i / 256);
    }
    return bytes;
}

const std::string condition = "additional limiting condition\r\n";
const std::string exhibit_1 = template_bytes(300000, 'a');
const std::string exhibit_2 = template_bytes(200000, 'b');
const std::string old_template = "an older active template\r\n";
const DosStamp exhibit_1_stamp = {1999, 3, 4, 5, 6, 8};
const DosStamp exhibit_2_stamp = {2001, 7, 8, 9, 10, 12};

// The master directory with the condition file under `condition_name` and
// an active template from an earlier entry.
void write_master(const fs::path& folder, const std::string& condition_name) {
    write_file(folder / condition_name, condition);
    write_file(folder / "EXHIBIT.1", exhibit_1);
    write_file(folder / "EXHIBIT.2", exhibit_2);
    write_file(folder / "EXHIBIT.TPL", old_template);
}

using Files = std::map<std::string, std::string>;

// Batch lines that run CERTMENU with the master disk B: as the current drive.
const std::vector<std::string> run_on_master_disk = {
    "B:", "A:\\COMMAND /C C:\\BIN\\CERTMENU < $KEYS", "C:"};

// Options for a run whose master directory is on a write-protected B:, each
// case's answer typed when DOS's question shows (its Retry, as either DOS
// spells it: "(R)etry", "Retry").
QemuOptions protected_master(const fs::path& master, const std::vector<std::string>& answers) {
    QemuOptions options;
    options.case_timeout_seconds = 20;
    options.floppy_folder = master;
    options.floppy_write_protected = true;
    options.prompt_text = "etry";
    options.prompt_answers = answers;
    return options;
}

// The files by what they hold (which of the start's contents, else their
// size), for a short failure message.
std::map<std::string, std::string> contents(const Files& files) {
    const std::pair<const std::string*, const char*> known[] = {{&condition, "condition"},
                                                                {&exhibit_1, "exhibit 1"},
                                                                {&exhibit_2, "exhibit 2"},
                                                                {&old_template, "old template"}};
    std::map<std::string, std::string> held;
    for (const auto& [name, bytes] : files) {
        held[name] = std::to_string(bytes.size()) + " other bytes";
        for (const auto& [text, label] : known) {
            if (bytes == *text) {
                held[name] = label;
            }
        }
    }
    return held;
}

struct BreakRow {
    const char* name;
    const char* injection;  // BREAKIN's arguments after its execs: match mask count kind
    const char* keys;
    const char* condition_name;  // where the condition file starts
    // What must be there afterwards: the message's first line (at row 10,
    // column 5 for a ready message; "^C" somewhere when null) and the
    // directory.
    const char* message;
    Files files;
    const DosStamp* template_stamp;  // EXHIBIT.TPL's date and time, when it is there
    int message_row = 9;             // from 0
    int message_column = 4;
};

std::vector<BreakRow> break_rows() {
    const Files entry_2_done = {{"KEPCERT.BAK", condition},
                                {"EXHIBIT.1", exhibit_1},
                                {"EXHIBIT.2", exhibit_2},
                                {"EXHIBIT.TPL", exhibit_1}};
    Files entry_3_done = entry_2_done;
    entry_3_done["EXHIBIT.TPL"] = exhibit_2;
    const Files entry_1_done = {
        {"KEPCERT.DAT", condition}, {"EXHIBIT.1", exhibit_1}, {"EXHIBIT.2", exhibit_2}};
    const Files untouched = {{"KEPCERT.DAT", condition},
                             {"EXHIBIT.1", exhibit_1},
                             {"EXHIBIT.2", exhibit_2},
                             {"EXHIBIT.TPL", old_template}};
    return {
        // In the copy: before its second write and its second read. The
        // condition file starts parked: parking starts RENAME, whose end
        // (4Ch) would end BREAKIN's counting before the copy.
        {"ctrl_c_before_the_second_write", "4000 FF00 2 C", "2\r", "KEPCERT.BAK",
         expected_ready_lines[1][0], entry_2_done, &exhibit_1_stamp},
        {"ctrl_break_before_the_second_read", "3F00 FF00 2 B", "3\r", "KEPCERT.BAK",
         expected_ready_lines[2][0], entry_3_done, &exhibit_2_stamp},
        {"ctrl_c_at_the_set_date", "5701 FFFF 1 C", "2\r", "KEPCERT.BAK",
         expected_ready_lines[1][0], entry_2_done, &exhibit_1_stamp},
        // Entry 1 between the removal of the template and the rename.
        {"ctrl_c_before_the_rename", "4B00 FFFF 1 C", "1\r", "KEPCERT.BAK",
         expected_ready_lines[0][0], entry_1_done, nullptr},
        {"ctrl_break_before_the_rename", "4B00 FFFF 1 B", "1\r", "KEPCERT.BAK",
         expected_ready_lines[0][0], entry_1_done, nullptr},
        // Once DOS has taken an entry that the menu accepts: at the line
        // feed after it (BREAK on or off: DOS looks at a character call
        // either way) and at the first set-vector call after it.
        {"ctrl_c_at_the_line_feed_after_the_entry", "0200 FF00 1 C", "2\r", "KEPCERT.BAK",
         expected_ready_lines[1][0], entry_2_done, &exhibit_1_stamp},
        {"ctrl_break_at_the_line_feed_after_the_entry", "0200 FF00 1 B", "1\r", "KEPCERT.BAK",
         expected_ready_lines[0][0], entry_1_done, nullptr},
        {"ctrl_c_at_the_line_feed_with_break_off", "0200 FF00 1 c", "3\r", "KEPCERT.BAK",
         expected_ready_lines[2][0], entry_3_done, &exhibit_2_stamp},
        {"ctrl_c_at_the_first_set_vector_after_the_entry", "2500 FF00 1 C", "3\r", "KEPCERT.BAK",
         expected_ready_lines[2][0], entry_3_done, &exhibit_2_stamp},
        {"ctrl_break_at_the_first_set_vector_after_the_entry", "2500 FF00 1 B", "2\r",
         "KEPCERT.BAK", expected_ready_lines[1][0], entry_2_done, &exhibit_1_stamp},
        // Entry 0 shows its closing line alone at the top.
        {"ctrl_c_at_the_line_feed_after_entry_0", "0200 FF00 1 C", "0\r", "KEPCERT.DAT",
         expected_closing_line, untouched, nullptr, 0, 0},
        // At the prompt, and after an entry the menu refuses, the run ends
        // as DOS ends it, nothing touched.
        {"ctrl_c_at_the_prompt", "0A00 FF00 1 C", "2\r", "KEPCERT.DAT", nullptr, untouched,
         nullptr},
        {"ctrl_c_at_the_line_feed_after_a_refused_entry", "0200 FF00 1 C", "5\r2\r", "KEPCERT.DAT",
         nullptr, untouched, nullptr},
        {"ctrl_c_at_the_line_feed_after_a_refused_entry_with_break_off", "0200 FF00 1 c", "5\r2\r",
         "KEPCERT.DAT", nullptr, untouched, nullptr},
    };
}

std::string row_text(const DosCaseResult& result, int row, int column) {
    return result.screen[row].substr(column);
}

TEST(QEMU_SUITE(Interrupts), CtrlCAndCtrlBreakNeverStopAFlowHalfway) {
    REQUIRE_THIS_DOS();
    const std::vector<BreakRow> rows = break_rows();
    std::vector<std::unique_ptr<TemporaryFolder>> folders;
    std::vector<DosCase> cases;
    for (const BreakRow& row : rows) {
        folders.push_back(std::make_unique<TemporaryFolder>("qemu-break"));
        write_master(folders.back()->path(), row.condition_name);
        DosCase test_case;
        test_case.folder = folders.back()->path();
        test_case.keys = row.keys;
        test_case.stamps = {{"EXHIBIT.1", exhibit_1_stamp}, {"EXHIBIT.2", exhibit_2_stamp}};
        test_case.commands = {std::string("$BIN\\BREAKIN 2 ") + row.injection,
                              "A:\\COMMAND /C $BIN\\CERTMENU < $KEYS"};
        cases.push_back(test_case);
    }
    QemuOptions options;
    options.parallel_starts = 3;
    const QemuRun run = run_this_dos(cases, options);
    for (size_t i = 0; i < rows.size(); ++i) {
        const BreakRow& row = rows[i];
        const DosCaseResult& result = run.cases[i];
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(result.completed) << run.log << numbered_rows(result);
        EXPECT_EQ(contents(result.files), contents(row.files)) << numbered_rows(result);
        if (row.message != nullptr) {
            EXPECT_EQ(row_text(result, row.message_row, row.message_column).rfind(row.message, 0),
                      0u)
                << numbered_rows(result);
        } else {
            EXPECT_NE(numbered_rows(result).find("^C"), std::string::npos) << numbered_rows(result);
        }
        if (row.template_stamp != nullptr && result.entries.count("EXHIBIT.TPL") != 0) {
            EXPECT_EQ(result.entries.at("EXHIBIT.TPL").stamp, *row.template_stamp);
        }
    }
}

}  // namespace

// Answers to DOS's critical-error question on a write-protected master
// disk (B:), typed through qemu's monitor when the question shows. No
// answer may pass for a success: entry 2's copy cannot be made, entry 1's
// template cannot be removed, and the run ends with that message.
TEST(QEMU_SUITE(Interrupts), CriticalErrorAnswersOnAWriteProtectedDisk) {
    REQUIRE_THIS_DOS();
    TemporaryFolder master("qemu-protected");
    write_master(master.path(), "KEPCERT.BAK");
    const struct {
        const char* key;
        const char* keys;
        const char* message;
    } rows[] = {
        {"i", "2\r", expected_not_copied},  {"f", "2\r", expected_not_copied},
        {"a", "2\r", expected_not_copied},  {"i", "1\r", expected_not_removed},
        {"a", "1\r", expected_not_removed},
    };
    std::vector<DosCase> cases;
    std::vector<std::string> answers;
    std::vector<size_t> chosen;
    for (size_t i = 0; i < std::size(rows); ++i) {
        // MS-DOS 4.00 offers no Ignore for a write-protected disk.
        if (rows[i].key == std::string("i") && &this_dos == &qemu_msdos) {
            continue;
        }
        chosen.push_back(i);
    }
    for (const size_t i : chosen) {
        const auto& row = rows[i];
        DosCase test_case;
        test_case.keys = row.keys;
        test_case.commands = run_on_master_disk;
        cases.push_back(test_case);
        answers.push_back(row.key);
    }
    QemuOptions options = protected_master(master.path(), answers);
    options.parallel_starts = 3;
    const QemuRun run = run_this_dos(cases, options);
    for (size_t c = 0; c < cases.size(); ++c) {
        const auto& row = rows[chosen[c]];
        SCOPED_TRACE(std::string("entry ") + row.keys[0] + ", answer " + row.key);
        const DosCaseResult& result = run.cases[c];
        EXPECT_TRUE(result.completed) << run.log << numbered_rows(result);
        EXPECT_EQ(row_text(result, 9, 9).rfind(row.message, 0), 0u) << numbered_rows(result);
    }
}

// Answers to the question at a read error inside the template (its sector
// 200, in the copy's second read; qemu's blkdebug fails every read of it on
// C:): Abort, Ignore and Fail each end entry 2 with the copy's own message
// and leave no EXHIBIT.TPL, neither part of the template nor a copy with a
// sector of zeros in it.
TEST(QEMU_SUITE(Interrupts), CriticalErrorAnswersAtAReadError) {
    REQUIRE_THIS_DOS();
    for (const char* answer : {"a", "i", "f"}) {
        SCOPED_TRACE(std::string("answer ") + answer);
        TemporaryFolder folder("qemu-read-error");
        write_master(folder.path(), "KEPCERT.BAK");
        DosCase test_case;
        test_case.folder = folder.path();
        test_case.keys = "2\r";
        test_case.commands = {"A:\\COMMAND /C $BIN\\CERTMENU < $KEYS"};
        QemuOptions options;
        options.case_timeout_seconds = 30;
        options.disk_bad_file = "CASE01/EXHIBIT.1";
        options.disk_bad_sector = 200;
        options.prompt_text = "etry";
        options.prompt_answers = {answer};
        const QemuRun run = run_this_dos({test_case}, options);
        const DosCaseResult& result = run.cases[0];
        EXPECT_TRUE(result.completed && !result.timed_out) << run.log << numbered_rows(result);
        EXPECT_EQ(row_text(result, 9, 9).rfind(expected_not_copied, 0), 0u)
            << numbered_rows(result);
        EXPECT_EQ(result.files.count("EXHIBIT.TPL"), 0u);
    }
}

// Retry once the disk can be written (its write protection lifted while
// the question shows): entry 2's copy goes on and the entry is ready.
TEST(QEMU_SUITE(Interrupts), RetryAfterTheDiskIsFixedGoesOn) {
    REQUIRE_THIS_DOS();
    TemporaryFolder master("qemu-retry");
    write_master(master.path(), "KEPCERT.BAK");
    DosCase test_case;
    test_case.keys = "2\r";
    test_case.commands = run_on_master_disk;
    QemuOptions options = protected_master(master.path(), {"r"});
    options.floppy_writable_at_answer = true;
    const QemuRun run = run_this_dos({test_case}, options);
    const DosCaseResult& result = run.cases[0];
    EXPECT_TRUE(result.completed && !result.timed_out) << run.log << numbered_rows(result);
    EXPECT_EQ(row_text(result, 9, 4).rfind(expected_ready_lines[1][0], 0), 0u)
        << numbered_rows(result);
}

// The INT 23h and INT 24h vectors after a run are those before it: the
// handlers that the entry and its flow put in are gone once the program
// has ended.
TEST(QEMU_SUITE(Interrupts), VectorsAreAsFoundAfterARun) {
    REQUIRE_THIS_DOS();
    TemporaryFolder folder("qemu-vectors");
    write_master(folder.path(), "KEPCERT.DAT");
    // VECS.COM: the 8 bytes of vectors 23h and 24h (0000:008Ch) to
    // standard output: push ds; xor ax, ax; mov ds, ax; mov dx, 8Ch;
    // mov cx, 8; mov bx, 1; mov ah, 40h; int 21h; pop ds; ret.
    write_file(fs::path(folder.path()) / "VECS.COM",
               {'\x1E', '\x31', '\xC0', '\x8E', '\xD8', '\xBA', '\x8C', '\x00', '\xB9', '\x08',
                '\x00', '\xBB', '\x01', '\x00', '\xB4', '\x40', '\xCD', '\x21', '\x1F', '\xC3'});
    DosCase test_case;
    test_case.folder = folder.path();
    test_case.keys = "2\r";
    test_case.commands = {"VECS > $OUT\\BEFORE.BIN", "$BIN\\CERTMENU < $KEYS",
                          "VECS > $OUT\\AFTER.BIN"};
    const QemuRun run = run_this_dos({test_case});
    const DosCaseResult& result = run.cases[0];
    ASSERT_TRUE(result.completed) << run.log;
    EXPECT_EQ(row_text(result, 9, 4).rfind(expected_ready_lines[1][0], 0), 0u)
        << numbered_rows(result);
    ASSERT_EQ(result.outputs.at("BEFORE.BIN").size(), 8u);
    EXPECT_EQ(result.outputs.at("AFTER.BIN"), result.outputs.at("BEFORE.BIN"));
}

// A program the flow starts that puts in no handler of its own (a
// RENAME.COM in the master directory) meets DOS's own handling: a Ctrl-C
// at its output, or Abort at a write-protected disk, ends it there, before
// it creates C:MARK. Entry 1 then says that the condition file could not be
// activated.
TEST(QEMU_SUITE(Interrupts), ChildWithoutHandlersMeetsDosOwnHandling) {
    REQUIRE_THIS_DOS();
    // mov dl, 'x'; mov ah, 2; int 21h; mov ah, 3Ch; xor cx, cx;
    // mov dx, 11Bh ("X"); int 21h; mov ah, 3Ch; mov dx, 11Dh ("C:MARK");
    // int 21h; mov ax, 4C00h; int 21h
    const std::string child = {'\xB2', 'x',    '\xB4', '\x02', '\xCD', '\x21', '\xB4', '\x3C',
                               '\x31', '\xC9', '\xBA', '\x1B', '\x01', '\xCD', '\x21', '\xB4',
                               '\x3C', '\xBA', '\x1D', '\x01', '\xCD', '\x21', '\xB8', '\x00',
                               '\x4C', '\xCD', '\x21', 'X',    '\0',   'C',    ':',    'M',
                               'A',    'R',    'K',    '\0'};
    const auto expect_child_ended = [](const QemuRun& run) {
        const DosCaseResult& result = run.cases[0];
        EXPECT_TRUE(result.completed && !result.timed_out) << run.log << numbered_rows(result);
        EXPECT_EQ(result.files.count("MARK"), 0u);
        EXPECT_EQ(row_text(result, 9, 9).rfind(expected_not_activated, 0), 0u)
            << numbered_rows(result);
    };
    {
        SCOPED_TRACE("Ctrl-C at the child's output");
        TemporaryFolder folder("qemu-child-break");
        write_master(folder.path(), "KEPCERT.BAK");
        write_file(fs::path(folder.path()) / "RENAME.COM", child);
        DosCase test_case;
        test_case.folder = folder.path();
        test_case.keys = "1\r";
        test_case.commands = {"$BIN\\BREAKIN 3 0200 FF00 1 C",
                              "A:\\COMMAND /C $BIN\\CERTMENU < $KEYS"};
        expect_child_ended(run_this_dos({test_case}));
    }
    {
        SCOPED_TRACE("Abort at the child's create on a write-protected disk");
        TemporaryFolder master("qemu-child-protected");
        write_master(master.path(), "KEPCERT.BAK");
        fs::remove(fs::path(master.path()) / "EXHIBIT.TPL");
        write_file(fs::path(master.path()) / "RENAME.COM", child);
        DosCase test_case;
        test_case.keys = "1\r";
        test_case.commands = run_on_master_disk;
        expect_child_ended(run_this_dos({test_case}, protected_master(master.path(), {"a"})));
    }
}

// A Ctrl-C at the prompt, or at the line feed after an entry the menu
// refuses, with CERTMENU run by the batch itself: DOS ends the run and its
// return code is DOS's own (FreeDOS gives 3, MS-DOS 4.00 gives 0), not one
// the program chose. The batch's question whether to end it is answered No.
TEST(QEMU_SUITE(Interrupts), CtrlCAtThePromptLeavesDosOwnReturnCode) {
    REQUIRE_THIS_DOS();
    const struct {
        const char* injection;  // BREAKIN's arguments after its execs
        const char* keys;
    } rows[] = {{"0A00 FF00 1 C", "2\r"}, {"0200 FF00 1 C", "5\r2\r"}};
    std::vector<std::unique_ptr<TemporaryFolder>> folders;
    std::vector<DosCase> cases;
    for (const auto& row : rows) {
        folders.push_back(std::make_unique<TemporaryFolder>("qemu-prompt-code"));
        write_master(folders.back()->path(), "KEPCERT.DAT");
        DosCase test_case;
        test_case.folder = folders.back()->path();
        test_case.keys = row.keys;
        test_case.commands = {std::string("$BIN\\BREAKIN 1 ") + row.injection,
                              "$BIN\\CERTMENU < $KEYS"};
        cases.push_back(test_case);
    }
    QemuOptions options;
    options.case_timeout_seconds = 20;
    // "Terminate batch job (Y/N)?", "Terminate batch file ... (Yes/No/All) ?"
    options.prompt_text = "Terminate batch";
    options.prompt_answers = std::vector<std::string>(std::size(rows), "n");
    const QemuRun run = run_this_dos(cases, options);
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].injection);
        const DosCaseResult& result = run.cases[i];
        ASSERT_TRUE(result.completed && !result.timed_out) << run.log << numbered_rows(result);
        EXPECT_EQ(result.return_code, &this_dos == &qemu_msdos ? 0 : 3) << numbered_rows(result);
        EXPECT_EQ(contents(result.files), contents({{"KEPCERT.DAT", condition},
                                                    {"EXHIBIT.1", exhibit_1},
                                                    {"EXHIBIT.2", exhibit_2},
                                                    {"EXHIBIT.TPL", old_template}}));
    }
}
