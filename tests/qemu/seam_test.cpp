// The real DOS layer on a DOS under qemu: SEAMTEST checks every service, a date and
// time put on the disk read back exactly through dos_get_file_stamp, and
// the recording program reports what DOS gave it. One qemu start.
#include <gtest/gtest.h>

#include "qemu/this_dos.h"
#include "support/dos_tables.h"
#include "support/runner_tools.h"

namespace {

TEST(QEMU_SUITE(DosLayer), EveryServiceWorksAndStampsReadBackExactly) {
    REQUIRE_THIS_DOS();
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
        write_file(stamp_folder.path() + "/" + file.name, file.name);
        stamps.stamps[file.name] = file.stamp;
        stamps.commands.push_back("$BIN\\SEAMTEST STAMP " + std::string(file.name) + " $OUT\\" +
                                  file.name);
    }

    QemuOptions options;
    options.parallel_starts = 3;
    const QemuRun run = run_this_dos({seam_dos_case(), stamps, record_dos_case()}, options);
    ASSERT_FALSE(run.timed_out) << run.log;

    // Every check passes. The DOS stores the date and time that 5701h sets,
    // as DOS does: the stamp set is the stamp read back.
    expect_seam_checks(run.cases[0], this_platform);
    const DosCaseResult& read_back = run.cases[1];
    EXPECT_EQ(read_back.return_code, 0);
    for (const Stamped& file : stamped) {
        EXPECT_EQ(read_back.entries.at(file.name).stamp, file.stamp) << "on the disk";
        const auto output = read_back.outputs.find(file.name);
        ASSERT_NE(output, read_back.outputs.end()) << file.name;
        EXPECT_EQ(output->second, file.read_back) << file.name << " " << file.stamp;
    }
    expect_record_runs(run.cases[2], this_platform);
}

}  // namespace
