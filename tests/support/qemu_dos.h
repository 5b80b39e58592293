// Runs DOS programs on a real DOS kernel under qemu for the tests: FreeDOS
// and MS-DOS 4.00, each from its boot floppy, with a real FAT driver where
// DOSBox departs from DOS (read-only bit, set file date). A batch of cases
// runs in one qemu start, headless; a batch can be split over several qemu
// starts side by side. The DOSes differ only in their facts (QemuDos).
//
// The boot floppy is the DOS's own under tests/fixtures/, or the one its
// variable names (CERTMENU_FREEDOS_IMAGE, CERTMENU_MSDOS_IMAGE: a boot
// floppy whose CONFIG.SYS starts its COMMAND.COM from A: as the shell,
// which runs A:\AUTOEXEC.BAT; a relative path is taken from the working
// directory, else from the source folder). Each qemu start gets:
//   A:  a copy of that floppy; its AUTOEXEC.BAT is the run's batch, and
//       HALT.COM and FLUSH.COM the runner's own (see qemu_batch.cpp)
//   B:  a floppy, empty or with the files of `floppy_folder`: with one
//       floppy drive DOS would take B: for A: and stop to ask for B:'s
//       diskette when a program names B:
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
// Each case runs in C:\CASEnn after CLS, with the DOS's environment after
// boot (its PATH and COMSPEC) plus its SET lines, keys redirected from
// KEYS.TXT: `C:\BIN\CERTMENU < C:\OUT\nn\KEYS.TXT` unless the case gives
// its commands. Then its return code goes to RC.TXT, SCRDUMP writes the
// screen, RECORD.LOG moves to C:\OUT\nn, and FLUSH writes DOS's buffers to
// the disk. After the last case HALT ends qemu.
//
// Keys. As on DOSBox, "\r" ends a line of buffered input (INT 21h 0Ah).
// Once the redirected file has ended within a line, the DOS's line input
// never ends (FreeDOS reads NUL characters for ever, MS-DOS waits): give a
// whole line for every prompt the case reaches.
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
// attributes exact. Files the DOS makes get the guest clock, which is the
// host's clock in UTC.
//
// Ways in which the DOSes and qemu matter here:
// - the kernel reads a hard disk partition with the heads and sectors per
//   track of the FAT boot sector: they must match the disk's geometry, or
//   every read but the boot sector's fails (FreeDOS: "unknown command given
//   to driver");
// - MS-DOS 4.00 takes the boot sector's layout only under an OEM name it
//   knows: under mkfs.fat's own it finds C:'s root empty, so the runner
//   writes "MSDOS5.0" there (FreeDOS reads either);
// - FreeCOM takes IF ERRORLEVEL n modulo 256 (ERRORLEVEL 260 is true at
//   code 4 and above), and opens the file of a redirection on an IF line
//   even when the condition is false (so does MS-DOS 4.00's COMMAND.COM):
//   the return code is found digit by digit with FOR loops that set
//   variables, not by 256 IF lines (FreeCOM reads a batch line in about
//   3 ms);
// - with KVM qemu takes seconds to boot FreeDOS here, so qemu runs without;
// - on qemu's IDE controller, with many qemu starts side by side, the BIOS
//   now and then waits out its 32-second IDE time-out at boot (the
//   kernel's InitDisk): C: hangs on an AHCI controller instead, which the
//   BIOS serves through INT 13h all the same.
#pragma once

#include <string>
#include <vector>

#include "support/dos_case.h"

// What a DOS under qemu is, where the DOSes differ.
struct QemuDos {
    const char* name;            // for messages: "FreeDOS"
    const char* label;           // its fixture folder, temporary folders /tmp/certmenu-<label>-*
    const char* image_variable;  // names another boot floppy than the project's
    const char* keep_variable;   // set: each start's temporary folder is kept
    // The environment after boot, which each case starts from.
    const char* path;
    const char* comspec;
    // What the screen shows after the prompt while 0Ah waits at the end of
    // a redirected file within a line ("" when nothing).
    const char* ended_input_echo;
};

// FreeDOS: kernel 2040 and FreeCOM 0.82 pl 3 (CONFIG.SYS: FILES=20,
// BUFFERS=20, DOS=HIGH, SHELL=A:\COMMAND.COM /E:512 /MSG /P); after boot
// PATH=. and COMSPEC=A:\COMMAND.COM. At the end of a redirected file its
// line input reads NULs, echoed as ^@.
inline const QemuDos qemu_freedos = {
    "FreeDOS",         "freedos", "CERTMENU_FREEDOS_IMAGE", "CERTMENU_KEEP_FREEDOS", ".",
    "A:\\COMMAND.COM", "^@^@",
};
// MS-DOS 4.00, built from Microsoft's published source (CONFIG.SYS:
// FILES=20, BUFFERS=20, SHELL=A:\COMMAND.COM A:\ /E:512 /P); after boot
// PATH= (empty) and COMSPEC=A:\COMMAND.COM; BREAK is off. At the end of a
// redirected file its line input waits, echoing nothing.
//
// Its COMMAND.COM keeps its transient part (messages, the batch line it
// echoes) at the top of free memory: a program that writes there can leave
// it with broken messages for the rest of the batch (seen with COPYDRV's
// small buffer at the top), where FreeCOM stays whole.
inline const QemuDos qemu_msdos = {
    "MS-DOS 4.00",     "msdos", "CERTMENU_MSDOS_IMAGE", "CERTMENU_KEEP_MSDOS", "",
    "A:\\COMMAND.COM", "",
};

struct QemuOptions {
    int case_timeout_seconds = 60;  // for each case, from its start
    int boot_timeout_seconds = 60;  // from qemu's start to the first case
    int parallel_starts = 1;        // qemu starts side by side, each with a share of the cases
    // Host folder whose files go onto B: (upper-case names), and whether
    // B:'s diskette is write-protected (DOS then meets a critical error at
    // its first write there). Every qemu start gets the same B:.
    std::string floppy_folder = "";
    bool floppy_write_protected = false;
    // Lift B:'s write protection (qemu's monitor puts the same diskette back,
    // writable) just before an answer is typed, so that a Retry succeeds.
    bool floppy_writable_at_answer = false;
    // A file of C: ("CASE01/EXHIBIT.1") whose sector `disk_bad_sector` (from
    // 0) cannot be read: qemu's blkdebug fails every read of it, and the
    // disk reports the error to DOS.
    std::string disk_bad_file = "";
    int disk_bad_sector = 0;
    // A key typed through qemu's monitor (a sendkey name: "i", "f") each time
    // the screen shows `prompt_text` during a case, one for each case by its
    // place in the whole batch ("" for none): answers to DOS's questions.
    std::string prompt_text = "";
    std::vector<std::string> prompt_answers = {};
    // From 0: the guest's clock counts the instructions it runs, each 2 to
    // this power nanoseconds (qemu's -icount), and skips the time it waits,
    // so that times measured inside it do not depend on the host's load.
    int instruction_clock_shift = -1;
};

struct QemuRun {
    // Some case reached its time limit, or a qemu start failed before
    // running its cases (see `log`).
    bool timed_out = false;
    std::string log;  // qemu's and the disk tools' output, for a failure message
    int starts = 0;   // qemu starts, those after a stopped case included
    std::vector<DosCaseResult> cases;
};

// Why the DOS's tests cannot run here, or "" when they can: the image
// missing, qemu or the disk tools missing, or a build without the DOS
// programs. In a test: REQUIRE_RUNNER(qemu_dos_missing(dos)).
std::string qemu_dos_missing(const QemuDos& dos);

// Runs 1 to 99 cases. The programs come from build/dos.
QemuRun run_qemu_dos(const QemuDos& dos, const std::vector<DosCase>& cases,
                     const QemuOptions& options = {});
