// File copy and the error report on the host platform: modes, stamps, the
// console, the copy buffer, and failures part way.
#include <string.h>
#include <sys/stat.h>
#include <utime.h>

#include "files/copy.h"
#include "files/dos_error.h"
#include "host/dos/controls.h"
#include "host/internal_units.h"
#include "support/host_folder.h"

// This and PrintTo stand in the global namespace because gtest finds them by argument-dependent
// lookup, which would not look into the unnamed namespace below.
bool operator==(FileStamp a, FileStamp b) {
    return a.time == b.time && a.date == b.date;
}

void PrintTo(FileStamp value, std::ostream* out) {
    *out << "date " << std::hex << value.date << " time " << value.time;
}

namespace {

// The program's block as the program keeps it after its shrink at start-up.
const uint16_t program_kept = program_image_paragraphs + paragraphs_past_stack;
// A segment, counted in paragraphs of 16 bytes: A000h * 16 = 655,360 bytes.
constexpr uint32_t conventional_top = 0xA000;

// Packs a date and time as DOS does: 2001-02-03 10:20:30 gives time 528Fh (10 << 11, 20 << 5, 15)
// and date 2A43h (21 << 9, 2 << 5, 3). Seconds count in twos, so an odd second is lost.
FileStamp stamp(int year, int month, int day, int hour, int minute, int second) {
    return {static_cast<uint16_t>(hour << 11 | minute << 5 | second / 2),
            static_cast<uint16_t>((year - 1980) << 9 | month << 5 | day)};
}

const FileStamp source_stamp = stamp(2001, 2, 3, 10, 20, 30);

// Starts each test with a blank screen, a full arena and a note of the largest free block, against
// which expect_clean_end later checks that the copy gave its buffer back.
class CopyFile : public HostFolder {
  protected:
    void SetUp() override {
        HostFolder::SetUp();
        host_reset_screen();
        // Conventional memory of 640 KiB again, whatever a test before left.
        host_set_arena_paragraphs(conventional_top - arena_first_segment);
        ASSERT_FALSE(dos_resize_memory(program_segment(), program_kept).failed);
        // Measured last, since both the new arena and the shrink change what is free.
        free_before_ = host_largest_free_block();
    }

    // Lays the arena out so small that one free block of `paragraphs` is
    // left once the program's block is shrunk (for 0, a block of nothing).
    void leave_free(uint16_t paragraphs) {
        // The 1 added below is the paragraph of the control block that DOS keeps in front of each
        // memory block. For 100h free paragraphs the arena ends 101h past the program's block; for
        // 0 only the control block fits.
        const uint32_t up_to_program = program_segment() - arena_first_segment + program_kept;
        host_set_arena_paragraphs(up_to_program + 1 + paragraphs);
        ASSERT_FALSE(dos_resize_memory(program_segment(), program_kept).failed);
        ASSERT_EQ(host_largest_free_block(), paragraphs);
        free_before_ = paragraphs;
    }

    void put_stamped(const std::string& path, const std::string& bytes, FileStamp when,
                     mode_t mode = 0644) {
        put(path, bytes, mode);
        time_t host_time;
        ASSERT_TRUE(host_unpack_stamp(when, &host_time));
        // The stamp is set after the bytes are written, as the write itself would change the
        // file's time.
        const utimbuf times = {host_time, host_time};
        ASSERT_EQ(utime((folder_ + "/" + path).c_str(), &times), 0);
    }

    FileStamp stamp_of(const std::string& path) const {
        struct stat status;
        // ASSERT_EQ cannot be used in a function that returns a value; EXPECT_EQ still records a
        // missing file.
        EXPECT_EQ(stat((folder_ + "/" + path).c_str(), &status), 0) << path;
        return host_pack_stamp(status.st_mtime);
    }

    // The copy buffer was given back and nothing was reported.
    void expect_clean_end() {
        EXPECT_EQ(host_largest_free_block(), free_before_);
        EXPECT_EQ(host_screen_row(0), std::string(screen_columns, ' '));
    }

    // In paragraphs; set by SetUp and again by leave_free, so that it describes the arena the copy
    // started with.
    uint16_t free_before_ = 0;
};

TEST_F(CopyFile, AlwaysReplacesTheDestinationAndGivesItTheSourceStamp) {
    put_stamped("SOURCE.TXT", "new content", source_stamp);
    // Longer and newer than the source: old bytes left past the new end, or a copy made only when
    // newer, would fail the test.
    put_stamped("OLD.TXT", "a much longer old content", stamp(2020, 1, 1, 0, 0, 0));
    EXPECT_TRUE(copy_file("SOURCE.TXT", "OLD.TXT", CopyMode::Always));
    // The lower-case name must find SOURCE.TXT, as DOS names ignore case.
    EXPECT_TRUE(copy_file("source.txt", "NEW.TXT", CopyMode::Always));
    for (const char* copy : {"OLD.TXT", "NEW.TXT"}) {
        EXPECT_EQ(content(copy), "new content") << copy;
        EXPECT_EQ(stamp_of(copy), source_stamp) << copy;
    }
    struct stat status;
    ASSERT_EQ(stat((folder_ + "/NEW.TXT").c_str(), &status), 0);
    EXPECT_TRUE(status.st_mode & S_IWUSR);  // normal attributes: not read-only
    EXPECT_EQ(content("SOURCE.TXT"), "new content");
    expect_clean_end();
}

TEST_F(CopyFile, IfNewerCopiesOnlyOverAnOlderOrMissingDestination) {
    struct Case {
        const char* name;
        FileStamp source;
        bool destination_exists;
        FileStamp destination;
        bool copied;
    };
    // The row with the later date and earlier time shows that the date outweighs the time: 4
    // February 9:00 is newer than 3 February 10:20:30, though its time word is smaller. In the
    // last row the destination stamp is not used.
    const Case cases[] = {
        {"equal stamps", source_stamp, true, source_stamp, false},
        {"source a minute newer", stamp(2001, 2, 3, 10, 21, 30), true, source_stamp, true},
        {"source a minute older", stamp(2001, 2, 3, 10, 19, 30), true, source_stamp, false},
        {"later date, earlier time", stamp(2001, 2, 4, 9, 0, 0), true, source_stamp, true},
        {"no destination", source_stamp, false, source_stamp, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        put_stamped("SOURCE.TXT", "source", row.source);
        if (row.destination_exists) {
            put_stamped("DEST.TXT", "destination", row.destination);
        }
        EXPECT_EQ(copy_file("SOURCE.TXT", "DEST.TXT", CopyMode::IfNewer), row.copied);
        EXPECT_EQ(content("DEST.TXT"), row.copied ? "source" : "destination");
        EXPECT_EQ(stamp_of("DEST.TXT"), row.copied ? row.source : row.destination);
        expect_clean_end();
        // Put away for the next row: the last one needs the destination to be missing.
        unlink((folder_ + "/DEST.TXT").c_str());
    }
}

// The destination is opened, or created when that fails, and then closed
// and created anew in either case. When that second creation fails, a file
// there before keeps its bytes and one the first creation made is gone.
TEST_F(CopyFile, DestinationIsOpenedOrCreatedThenCreatedAnew) {
    for (const bool destination_exists : {false, true}) {
        SCOPED_TRACE(destination_exists ? "destination there" : "no destination");
        // A file that is there opens, which leaves the one creation anew; a missing one is created
        // once after the failed open and once more anew.
        const int creates = destination_exists ? 1 : 2;
        put_stamped("SOURCE.TXT", "source", source_stamp);
        if (destination_exists) {
            put("DEST.TXT", "old");
        }
        host_clear_faults();
        EXPECT_TRUE(copy_file("SOURCE.TXT", "DEST.TXT", CopyMode::Always));
        // One open for the source and one try for the destination, counted even when it fails.
        EXPECT_EQ(host_call_count(HostCall::Open), 2);
        EXPECT_EQ(host_call_count(HostCall::Create), creates);
        EXPECT_EQ(content("DEST.TXT"), "source");

        unlink((folder_ + "/DEST.TXT").c_str());
        if (destination_exists) {
            put("DEST.TXT", "old");
        }
        // Clears the call counts as well as the faults, so the occurrence given below counts from
        // this copy's first creation.
        host_clear_faults();
        // `creates` is also the number of the last creation, so this fails the one made anew: the
        // first call with a file there, the second without.
        host_fail_call(HostCall::Create, creates, 5);
        EXPECT_FALSE(copy_file("SOURCE.TXT", "DEST.TXT", CopyMode::Always));
        EXPECT_EQ(exists("DEST.TXT"), destination_exists);
        if (destination_exists) {
            EXPECT_EQ(content("DEST.TXT"), "old");
        }
        expect_clean_end();
        unlink((folder_ + "/DEST.TXT").c_str());
    }
}

TEST_F(CopyFile, EmptySourceGivesAnEmptyStampedDestination) {
    put_stamped("EMPTY", "", source_stamp);
    // With no bytes to copy, the destination must still be created and stamped.
    EXPECT_TRUE(copy_file("EMPTY", "COPY", CopyMode::Always));
    EXPECT_TRUE(exists("COPY"));
    EXPECT_EQ(content("COPY"), "");
    EXPECT_EQ(stamp_of("COPY"), source_stamp);
}

TEST_F(CopyFile, SourceLargerThanTheBufferTakesSeveralPasses) {
    leave_free(0x100);  // a buffer of 4,096 bytes
    std::string bytes;
    for (int i = 0; i < 50000; ++i) {
        // Without i / 251 the pattern would repeat every 256 bytes and so be the same in each
        // 4,096-byte pass; with it, a buffer written twice or out of order shows.
        bytes += static_cast<char>(i * 7 + i / 251);
    }
    put_stamped("BIG.BIN", bytes, source_stamp);
    host_clear_faults();
    EXPECT_TRUE(copy_file("BIG.BIN", "COPY.BIN", CopyMode::Always));
    EXPECT_EQ(content("COPY.BIN"), bytes);
    // 12 * 4,096 = 49,152 bytes, then a part buffer of 848.
    EXPECT_EQ(host_call_count(HostCall::Read), 13 + 1);  // 13 full or part buffers, then 0
    EXPECT_EQ(stamp_of("COPY.BIN"), source_stamp);
    expect_clean_end();
}

// Exactly "CON" is standard output: no file, no stamp. Any other spelling
// is a name like any other and goes through open, create and stamp.
TEST_F(CopyFile, ConsoleOnlyWhenTheDestinationIsExactlyCon) {
    put_stamped("NOTE.TXT", "HELLO", source_stamp);
    EXPECT_TRUE(copy_file("NOTE.TXT", "CON", CopyMode::IfNewer));
    // The blank after the text shows that nothing was written behind it.
    EXPECT_EQ(host_screen_row(0).substr(0, 6), "HELLO ");
    EXPECT_EQ(host_call_count(HostCall::Create), 0);
    EXPECT_EQ(host_call_count(HostCall::SetStamp), 0);
    EXPECT_EQ(host_names(), (std::set<std::string>{"NOTE.TXT"}));

    host_clear_faults();
    EXPECT_TRUE(copy_file("NOTE.TXT", "con", CopyMode::Always));
    EXPECT_EQ(host_call_count(HostCall::Open), 2);
    // One creation, not two, means that "con" could be opened, as a file already there would be;
    // only the creation anew follows.
    EXPECT_EQ(host_call_count(HostCall::Create), 1);
    EXPECT_EQ(host_call_count(HostCall::SetStamp), 1);
}

TEST_F(CopyFile, MemoryFailuresAreReportedAndNoFileIsTouched) {
    struct Case {
        const char* name;
        uint16_t free;           // paragraphs left free, 0xFFFF: plenty
        int failing_allocation;  // 0: none
        uint16_t code;
        const char* report;
    };
    // In the second row the first request is refused for real, as only 100h paragraphs are free,
    // and the fault hits the second request, for the largest block. The first row has plenty free,
    // so a retry after code 7 would succeed and copy: that code must end the copy at once. The
    // last row needs no fault.
    const Case cases[] = {
        {"first request refused", 0xFFFF, 1, 7, "Memory control blocks destroyed"},
        {"largest block refused too", 0x100, 2, 7, "Memory control blocks destroyed"},
        {"largest free block of 0 paragraphs", 0, 0, 0, "Insufficient memory"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        put_stamped("SOURCE.TXT", "source", source_stamp);
        put_stamped("DEST.TXT", "destination", stamp(2020, 1, 1, 0, 0, 0));
        if (row.free != 0xFFFF) {
            leave_free(row.free);
        }
        // Clears the report of the row before, which would otherwise still stand in row 0.
        host_reset_screen();
        host_clear_faults();
        if (row.failing_allocation != 0) {
            host_fail_call(HostCall::Allocate, row.failing_allocation, row.code);
        }
        EXPECT_FALSE(copy_file("SOURCE.TXT", "DEST.TXT", CopyMode::Always));
        // 15 is the length of "*** ERROR ***  "; the row is padded to its full width, so stray
        // characters after the message fail the test.
        EXPECT_EQ(host_screen_row(0), ("*** ERROR ***  " + std::string(row.report))
                                          .append(screen_columns - 15 - strlen(row.report), ' '));
        EXPECT_EQ(host_screen().cursor_row, 1);
        EXPECT_EQ(host_screen().cursor_column, 0);
        // The buffer is obtained before any file is opened, so a refusal cannot harm the
        // destination. Nothing was allocated, hence no release either.
        EXPECT_EQ(host_call_count(HostCall::Open), 0);
        EXPECT_EQ(host_call_count(HostCall::Create), 0);
        EXPECT_EQ(host_call_count(HostCall::Release), 0);
        EXPECT_EQ(content("DEST.TXT"), "destination");
        EXPECT_EQ(host_largest_free_block(), free_before_);
    }
}

// A refusal that names a largest block of 1000h paragraphs or more: the
// buffer stays at 0FFFh paragraphs, whose byte count fits in 16 bits.
TEST_F(CopyFile, LargestBlockAfterARefusalIsTakenUpTo0FFFhParagraphs) {
    leave_free(0x1000);
    const std::string bytes(70000, 'b');
    put_stamped("SOURCE.TXT", bytes, source_stamp);
    host_clear_faults();
    // The first request is refused with code 8 although 1000h paragraphs are free, which sends the
    // copy on to ask for the largest block. All of it would be 65,536 bytes, 0 in a 16-bit count;
    // 0FFFh paragraphs are 65,520.
    host_fail_call(HostCall::Allocate, 1, 8);
    EXPECT_TRUE(copy_file("SOURCE.TXT", "DEST.TXT", CopyMode::Always));
    EXPECT_EQ(content("DEST.TXT"), bytes);
    // The second read brings 70,000 - 65,520 = 4,480 bytes.
    EXPECT_EQ(host_call_count(HostCall::Read), 3);  // 65,520 bytes, the rest, then 0
    expect_clean_end();
}

TEST_F(CopyFile, RefusedReleaseIsReportedAfterACompletedCopy) {
    put_stamped("SOURCE.TXT", "source", source_stamp);
    host_fail_call(HostCall::Release, 1, 9);
    // The file is complete by the time the buffer is given back, so the result stays true in spite
    // of the report. expect_clean_end cannot be used here, as row 0 holds that report.
    EXPECT_TRUE(copy_file("SOURCE.TXT", "DEST.TXT", CopyMode::Always));
    EXPECT_EQ(content("DEST.TXT"), "source");
    EXPECT_EQ(host_screen_row(0).substr(0, 44), "*** ERROR ***  Invalid memory block address ");
}

// A copy that stops part way is removed: it would otherwise pass for a
// faithful copy, with the source's stamp. It stops at the failing call
// itself: no read or write of the copy comes after it (the host's close
// would refuse a file that met a short write anyway, but DOS's would not).
TEST_F(CopyFile, FailurePartWayLeavesNoDestination) {
    struct Case {
        const char* name;
        HostCall call;
        int occurrence;
        uint16_t code;  // Write with 0: stores half the bytes, a full disk
    };
    const Case cases[] = {
        {"first read fails", HostCall::Read, 1, 5},
        {"second read fails", HostCall::Read, 2, 5},
        {"second write fails", HostCall::Write, 2, 5},
        {"first write short", HostCall::Write, 1, 0},  // the copy goes no further
        {"second write short", HostCall::Write, 2, 0},
    };
    leave_free(0x100);
    const std::string bytes(10000, 'x');
    for (const Case& row : cases) {
        for (const bool destination_existed : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (destination_existed ? ", over a file" : ""));
            put_stamped("SOURCE.TXT", bytes, source_stamp);
            if (destination_existed) {
                put("DEST.TXT", "old");
            }
            host_clear_faults();
            host_fail_call(row.call, row.occurrence, row.code);
            EXPECT_FALSE(copy_file("SOURCE.TXT", "DEST.TXT", CopyMode::Always));
            EXPECT_EQ(host_call_count(row.call), row.occurrence);
            EXPECT_FALSE(exists("DEST.TXT"));
            EXPECT_EQ(content("SOURCE.TXT"), bytes);
            expect_clean_end();
        }
    }
}

// Unlike memory failures, these give no report: copy_file returns false, and the closing check
// still wants a blank row 0 and the buffer given back.
TEST_F(CopyFile, SkippedSilentlyWhenSourceOrDestinationCannotBeOpened) {
    put_stamped("SOURCE.TXT", "source", source_stamp);
    put("LOCKED.TXT", "read-only", 0444);
    EXPECT_FALSE(copy_file("SOURCE.TXT", "LOCKED.TXT", CopyMode::Always));
    EXPECT_EQ(content("LOCKED.TXT"), "read-only");
    EXPECT_FALSE(copy_file("MISSING.TXT", "DEST.TXT", CopyMode::Always));
    // A missing source must not leave an empty destination behind.
    EXPECT_FALSE(exists("DEST.TXT"));
    EXPECT_EQ(content("SOURCE.TXT"), "source");
    EXPECT_EQ(stamp_of("SOURCE.TXT"), source_stamp);
    expect_clean_end();
}

TEST(DosErrorReport, MessagesByCode) {
    // Messages exist for codes from 1 to 18, with a gap at 14. 0 and 19 lie just outside that
    // range, and FFFFh would expose a table lookup without a range check.
    const std::pair<uint16_t, const char*> cases[] = {
        {1, "Invalid function number"},  {8, "Insufficient memory"}, {13, "Invalid data"},
        {14, "Unknown error"},  // reserved by DOS
        {15, "Invalid drive specified"}, {18, "No more files"},      {0, "Unknown error"},
        {19, "Unknown error"},           {0xFFFF, "Unknown error"},
    };
    for (const auto& [code, message] : cases) {
        EXPECT_STREQ(dos_error_message(code), message) << code;
    }
}

}  // namespace
