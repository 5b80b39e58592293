// Files through DOS handles: names resolved without regard to case, one DOS
// name never two host files, read-only files kept, CON and NUL as devices,
// data moved between a file and an arena block, and stamps.
#include <string.h>
#include <time.h>

#include "host/dos/controls.h"
#include "host/internal_units.h"
#include "support/host_folder.h"

namespace {

// Runs the DOS file calls against a host folder and checks both sides: the DosResult a call
// returns, and the names and bytes left on the host. The fixture's SetUp reserves one arena block,
// and write_text and read_text move their data through its start, so each transfer overwrites the
// one before. A DosResult's value is a handle, a byte count or an error code, depending on the
// call and on its failed flag. Tests run out of handles unless they close what they open, because
// a table of twenty holds them.
constexpr uint16_t block_paragraphs = 0x100;

class Files : public HostFolder {
  protected:
    void SetUp() override {
        HostFolder::SetUp();
        // A DOS program usually starts out owning all free memory, so its block is cut to 0x1000
        // paragraphs (64 KB) before another is asked for.
        ASSERT_FALSE(dos_resize_memory(program_segment(), 0x1000).failed);
        uint16_t largest = 0;
        const DosResult block = dos_allocate_memory(block_paragraphs, &largest);
        ASSERT_FALSE(block.failed);
        segment_ = block.value;
    }

    // Writes `text` through a handle from the arena block.
    DosResult write_text(uint16_t handle, const std::string& text) {
        // The text must fit the block: 0x100 paragraphs of 16 bytes are 4096 bytes.
        memcpy(host_far_address(segment_, 0, text.size()), text.data(), text.size());
        return dos_write_file(handle, segment_, static_cast<uint16_t>(text.size()));
    }

    // The string is built from the count DOS returns, not the count asked for, so a short read
    // gives a shorter string, end of file gives "", and zero bytes are kept.
    std::string read_text(uint16_t handle, uint16_t count) {
        const DosResult read = dos_read_file(handle, segment_, count);
        EXPECT_FALSE(read.failed);
        return std::string(reinterpret_cast<char*>(host_far_address(segment_, 0, read.value)),
                           read.value);
    }

    uint16_t segment_ = 0;
};

TEST_F(Files, CreateWritesUpperCaseOrReusesTheExistingName) {
    put("Mixed.Txt", "old content");
    const DosResult created = dos_create_file("new.txt", 0);
    ASSERT_FALSE(created.failed);
    EXPECT_EQ(write_text(created.value, "fresh").value, 5);
    EXPECT_FALSE(dos_close_file(created.value).failed);

    const DosResult reused = dos_create_file("MIXED.TXT", 0);
    ASSERT_FALSE(reused.failed);
    EXPECT_FALSE(dos_close_file(reused.value).failed);
    const DosResult reopened = dos_open_file("MIXED.TXT", access_read);
    ASSERT_FALSE(reopened.failed);
    EXPECT_EQ(read_text(reopened.value, 100), "");
    EXPECT_FALSE(dos_close_file(reopened.value).failed);

    EXPECT_EQ(host_names(), (std::set<std::string>{"Mixed.Txt", "NEW.TXT"}));
    EXPECT_EQ(content("NEW.TXT"), "fresh");
    EXPECT_EQ(content("Mixed.Txt"), "");  // truncated, as create does
}

TEST_F(Files, ReadBackThroughAnotherName) {
    // The explicit length keeps the leading zero byte. CR, LF and 0x1A must come back unchanged,
    // as handle reads neither translate line ends nor stop at Ctrl-Z.
    put("data.bin", std::string("\x00\x01\xFF\r\n\x1A", 6) + "tail");
    const DosResult open = dos_open_file("C:DATA.BIN", access_read);
    ASSERT_FALSE(open.failed);
    EXPECT_EQ(read_text(open.value, 6), std::string("\x00\x01\xFF\r\n\x1A", 6));
    EXPECT_EQ(read_text(open.value, 100), "tail");
    EXPECT_EQ(read_text(open.value, 100), "");                    // end of file
    EXPECT_EQ(dos_write_file(open.value, segment_, 1).value, 5);  // opened for reading
    EXPECT_FALSE(dos_close_file(open.value).failed);
    EXPECT_EQ(dos_close_file(open.value).value, 6);
}

// The lower-case file is made first and still loses, so creation order does not decide.
TEST_F(Files, OfTwoCaseSpellingsTheSmallestHostNameIsTheFile) {
    put("kepcert.dat", "lower");
    put("kepCERT.DAT", "mixed");  // 'C' sorts before 'c'
    const DosResult open = dos_open_file("KEPCERT.DAT", access_read);
    ASSERT_FALSE(open.failed);
    EXPECT_EQ(read_text(open.value, 10), "mixed");
    dos_close_file(open.value);
}

struct RefusalCase {
    const char* path;
    int operation;  // 0 open for reading, 1 open for writing, 2 create, 3 delete
    // Standard DOS codes: 2 file not found, 3 path not found, 5 access denied, 15 invalid drive.
    uint16_t error;
};

TEST_F(Files, RefusalsCarryDosCodes) {
    put("locked.txt", "keep", 0444);
    put("folder/");
    // A name that is too long or holds a wildcard gives 3, not 2. NUL opens as a device only where
    // its folder exists, so nosuch\NUL gives 3 too.
    const RefusalCase cases[] = {
        {"missing.txt", 0, 2},     {"nosuch\\a.txt", 0, 3}, {"Q:\\a.txt", 0, 15},
        {"locked.txt", 1, 5},      {"folder", 0, 5},        {"longfilename.txt", 0, 3},
        {"a*.txt", 0, 3},          {"locked.txt", 2, 5},    {"folder", 2, 5},
        {"nosuch\\new.txt", 2, 3}, {"missing.txt", 3, 2},   {"locked.txt", 3, 5},
        {"folder", 3, 5},          {"nul", 3, 5},           {"nosuch\\NUL", 0, 3},
    };
    for (const RefusalCase& test : cases) {
        DosResult result{};
        switch (test.operation) {
            case 0:
                result = dos_open_file(test.path, access_read);
                break;
            case 1:
                result = dos_open_file(test.path, access_write);
                break;
            case 2:
                result = dos_create_file(test.path, 0);
                break;
            default:
                result = dos_delete_file(test.path);
        }
        // The flag is checked as well as the value, since a successful open could return handle 5,
        // which looks like error 5.
        EXPECT_TRUE(result.failed) << test.path << " " << test.operation;
        EXPECT_EQ(result.value, test.error) << test.path << " " << test.operation;
    }
    EXPECT_EQ(content("locked.txt"), "keep");
    EXPECT_EQ(host_names(), (std::set<std::string>{"folder", "locked.txt"}));
    EXPECT_EQ(dos_open_file("locked.txt", 3).value, 12);  // no such access code
}

TEST_F(Files, DeleteRemovesTheFileOfTheName) {
    put("Old.Tpl", "x");
    EXPECT_FALSE(dos_delete_file("old.tpl").failed);
    EXPECT_FALSE(exists("Old.Tpl"));
}

TEST_F(Files, DevicesAreNotFiles) {
    put("sub/");
    host_reset_screen();
    // Each pass opens the console anew and writes at the cursor the last one left, so three passes
    // make ABABAB. An extension or an existing folder before the name changes nothing.
    for (const char* name : {"CON", "con.txt", "sub\\Con"}) {
        const DosResult console = dos_open_file(name, access_write);
        ASSERT_FALSE(console.failed) << name;
        EXPECT_EQ(write_text(console.value, "AB").value, 2);
        dos_close_file(console.value);
    }
    EXPECT_EQ(host_screen_row(0).substr(0, 7), "ABABAB ");
    // NUL reports every byte as written, yet reads as an empty file.
    for (const char* name : {"NUL", "nul.dat"}) {
        const DosResult null = dos_create_file(name, 0);
        ASSERT_FALSE(null.failed) << name;
        EXPECT_EQ(write_text(null.value, "gone").value, 4);
        EXPECT_EQ(read_text(null.value, 4), "");
        dos_close_file(null.value);
    }
    EXPECT_EQ(host_names(), std::set<std::string>{"sub"});
    EXPECT_EQ(write_text(handle_standard_output, "C").value, 1);
    EXPECT_EQ(host_screen_row(0).substr(0, 7), "ABABABC");
}

TEST_F(Files, FaultsAndShortWrites) {
    const DosResult file = dos_create_file("out.txt", 0);
    ASSERT_FALSE(file.failed);
    // A last argument of 0 cuts the write short, 5 of 10 bytes here, while a nonzero one makes it
    // fail with that code.
    host_fail_call(HostCall::Write, 1, 0);
    EXPECT_EQ(write_text(file.value, "0123456789").value, 5);  // a full disk stores half
    host_fail_call(HostCall::Write, 1, 29);
    const DosResult failed = write_text(file.value, "more");
    EXPECT_TRUE(failed.failed);
    EXPECT_EQ(failed.value, 29);
    // A file that a write fell short of never takes its name.
    EXPECT_TRUE(dos_close_file(file.value).failed);
    EXPECT_EQ(host_names(), std::set<std::string>{});

    // The injected code must come through: out.txt does not exist, so an ordinary open would give
    // 2.
    host_fail_call(HostCall::Open, 1, 4);
    EXPECT_EQ(dos_open_file("out.txt", access_read).value, 4);
}

TEST_F(Files, HandlesRunOut) {
    put("a.txt");
    std::vector<uint16_t> opened;
    DosResult result = dos_open_file("a.txt", access_read);
    // Keeping every handle open forces the failure: handles 3 to 19 are 17 opens, and the next
    // gives 4, too many open files.
    while (!result.failed) {
        opened.push_back(result.value);
        result = dos_open_file("a.txt", access_read);
    }
    EXPECT_EQ(result.value, 4);
    EXPECT_EQ(opened.size(), 17u);  // 20 handles, 0 to 2 standard
    for (uint16_t handle : opened) {
        dos_close_file(handle);
    }
}

TEST_F(Files, StampsRoundTripAndSurviveTheClose) {
    // Time packs hour, minute and half seconds, date packs years since 1980, month and day: this
    // is 3 February 2001, 04:05:06.
    const FileStamp stamp = {4 << 11 | 5 << 5 | 3, (2001 - 1980) << 9 | 2 << 5 | 3};
    const DosResult file = dos_create_file("stamped.txt", 0);
    ASSERT_FALSE(file.failed);
    EXPECT_FALSE(dos_set_file_stamp(file.value, stamp).failed);
    // A host write moves the modification time, so the stamp set earlier must outlast it. The
    // refused month 13 must not replace it either.
    write_text(file.value, "written after the stamp");
    EXPECT_EQ(dos_set_file_stamp(file.value, {0, 13 << 5 | 1}).value, 13);  // month 13
    dos_close_file(file.value);

    const DosResult again = dos_open_file("STAMPED.TXT", access_read);
    FileStamp read{};
    EXPECT_FALSE(dos_get_file_stamp(again.value, &read).failed);
    EXPECT_EQ(read.time, stamp.time);
    EXPECT_EQ(read.date, stamp.date);
    dos_close_file(again.value);

    struct stat status;
    ASSERT_EQ(stat("STAMPED.TXT", &status), 0);
    tm local;
    localtime_r(&status.st_mtime, &local);
    EXPECT_EQ(local.tm_year + 1900, 2001);
    EXPECT_EQ(local.tm_mon + 1, 2);
    EXPECT_EQ(local.tm_mday, 3);
    EXPECT_EQ(local.tm_hour, 4);
    EXPECT_EQ(local.tm_min, 5);
    EXPECT_EQ(local.tm_sec, 6);

    // Handle 19 is within the table but not open, hence 6, invalid handle.
    EXPECT_EQ(dos_get_file_stamp(19, &read).value, 6);
}

TEST_F(Files, StampsOutsideDosRangeAreClamped) {
    const FileStamp early = host_pack_stamp(0);  // 1970
    // DOS dates begin in 1980, so 1970 becomes 1 January 1980 at midnight, with a year field of 0.
    EXPECT_EQ(early.date, 1 << 5 | 1);
    EXPECT_EQ(early.time, 0);
    time_t when;
    EXPECT_FALSE(host_unpack_stamp({0, 4 << 5 | 31}, &when));  // 31 April
    EXPECT_FALSE(host_unpack_stamp({24 << 11, 1 << 5 | 1}, &when));
    // The latest stamp the fields can hold: 31 December 2107, 23:59:58, from 1980 + 127 and 29
    // half-second units.
    EXPECT_TRUE(host_unpack_stamp({23 << 11 | 59 << 5 | 29, 127 << 9 | 12 << 5 | 31}, &when));
}

}  // namespace
