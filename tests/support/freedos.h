// Runs DOS programs on FreeDOS under qemu for the tests: a real DOS kernel
// with a real FAT driver, where DOSBox departs from DOS (read-only bit,
// set file date). A batch of cases runs in one qemu start, headless; a
// batch can be split over several qemu starts side by side.
//
// The boot floppy is the project's tests/fixtures/freedos/boot.img, or the
// one CERTMENU_FREEDOS_IMAGE names (a FreeDOS boot floppy whose CONFIG.SYS
// starts COMMAND.COM, FreeCOM, and runs A:\AUTOEXEC.BAT; a relative path is
// taken from the working directory, else from the source folder). Each qemu
// start gets:
//   A:  a copy of that floppy; its AUTOEXEC.BAT is the run's batch, and
//       HALT.COM and FLUSH.COM the runner's own (see freedos.cpp)
//   B:  an empty floppy: with one floppy drive DOS takes B: for A: and
//       stops to ask for B:'s diskette when a program names B:
//   C:  a fresh hard disk image, one FAT16 partition, laid out as DOSBox's
//       C: (tests/support/dosbox.h), so cases and their paths are the same:
//         C:\BIN\      CERTMENU.COM and every test program of build/dos
//         C:\CASEnn\   case nn's files (nn: its place in the whole batch)
//         C:\OUT\nn\   KEYS.TXT, RC.TXT, SCREEN.DMP, RECORD.LOG
// The recording program writes C:\OUT\RECORD.LOG and the seam test starts
// C:\BIN\SEAMTEST.COM, which is why the cases live on C: and not on B:.
//
// In a case's environment entries and commands, $HERE stands for its folder
// C:\CASEnn, as $BIN, $OUT and $KEYS do for theirs (support/dos_case.h).
//
// Each case runs in C:\CASEnn after CLS, with FreeDOS's environment
// (PATH=., COMSPEC=A:\COMMAND.COM) plus its SET lines, keys redirected
// from KEYS.TXT: `C:\BIN\CERTMENU < C:\OUT\nn\KEYS.TXT` unless the case
// gives its commands. Then its return code goes to RC.TXT, SCRDUMP writes
// the screen, RECORD.LOG moves to C:\OUT\nn, and FLUSH writes DOS's
// buffers to the disk. After the last case HALT ends qemu.
//
// Keys. As on DOSBox, "\r" ends a line of buffered input (INT 21h 0Ah).
// Once the redirected file has ended, FreeDOS reads NUL characters for ever
// and the line never ends: give a line for every prompt the case reaches.
//
// Time. Each case has its own time limit, counted from its start (the batch
// reports each start on the serial port). A case that reaches it is
// stopped: its result has timed_out, and its screen and cursor are read
// from guest memory at that moment through the qemu monitor. qemu's
// process group is killed, and the cases after it go on in a new start.
//
// Files. Case files go onto C: with their host modification time as the
// DOS date and time, read as UTC, or with the case's `stamps`; they come
// back from the image's own directory entries, with their dates, times and
// attributes exact. Files FreeDOS makes get the guest clock, which is the
// host's clock in UTC.
//
// Ways in which FreeDOS (kernel 2040, FreeCOM 0.82 pl 3) and qemu matter
// here:
// - the kernel reads a hard disk partition with the heads and sectors per
//   track of the FAT boot sector: they must match the disk's geometry, or
//   every read but the boot sector's fails ("unknown command given to
//   driver");
// - FreeCOM takes IF ERRORLEVEL n modulo 256 (ERRORLEVEL 260 is true at
//   code 4 and above), and opens the file of a redirection on an IF line
//   even when the condition is false: the return code is found digit by
//   digit with FOR loops that set variables, not by 256 IF lines (FreeCOM
//   reads a batch line in about 3 ms);
// - with KVM qemu takes seconds to boot it here, so qemu runs without;
// - on qemu's IDE controller, with many qemu starts side by side, the BIOS
//   now and then waits out its 32-second IDE time-out at boot (the
//   kernel's InitDisk): C: hangs on an AHCI controller instead, which the
//   BIOS serves through INT 13h all the same.
#pragma once

#include <string>
#include <vector>

#include "support/dos_case.h"

struct FreedosOptions {
    int case_timeout_seconds = 60;  // for each case, from its start
    int boot_timeout_seconds = 60;  // from qemu's start to the first case
    int parallel_starts = 1;        // qemu starts side by side, each with a share of the cases
};

struct FreedosRun {
    // Some case reached its time limit, or a qemu start failed before
    // running its cases (see `log`).
    bool timed_out = false;
    std::string log;  // qemu's and the disk tools' output, for a failure message
    int starts = 0;   // qemu starts, those after a stopped case included
    std::vector<DosCaseResult> cases;
};

// Why the FreeDOS tests cannot run here, or "" when they can: the image
// missing, qemu or the disk tools missing, or a build without the DOS
// programs.
std::string freedos_missing();
bool freedos_available();
// True under CI=true in a build with the DOS programs: the FreeDOS tests
// must then run.
bool freedos_required();

// Runs 1 to 99 cases. The programs come from build/dos.
FreedosRun run_freedos(const std::vector<DosCase>& cases, const FreedosOptions& options = {});

// In a test: skips it, saying why, when the FreeDOS tests cannot run here,
// but fails it when they must (freedos_required()).
#define REQUIRE_FREEDOS()                                               \
    do {                                                                \
        const std::string freedos_missing_reason = freedos_missing();   \
        if (!freedos_missing_reason.empty()) {                          \
            if (freedos_required()) {                                   \
                FAIL() << freedos_missing_reason << " (under CI=true)"; \
            }                                                           \
            GTEST_SKIP() << freedos_missing_reason;                     \
        }                                                               \
    } while (false)
