// Runs DOS programs in DOSBox for the tests: a batch of cases in one DOSBox
// start (starting DOSBox is the slow part), headless and bounded in time.
//
// Drive C: of the run (a temporary host folder, or a FAT image in image
// mode) holds:
//   C:\BIN\       CERTMENU.COM and every test program of build/dos
//   C:\CASEnn\    case nn's own files, copied from its host folder (nn from 01)
//   C:\OUT\nn\    case nn's outputs: KEYS.TXT, RC.TXT, SCREEN.DMP, RECORD.LOG
//   C:\RUN.BAT    the batch that runs every case, then leaves DOSBox
// In a case's environment entries and commands, $HERE stands for its folder
// C:\CASEnn (dos_case_folder in support/runner_tools.h).
//
// Each case runs in C:\CASEnn, after CLS and with DOSBox's own environment
// (PATH=Z:\, COMSPEC=Z:\COMMAND.COM) plus its SET lines, so that the case
// folder ends holding only the case's own files and what the program made.
//
// Keys. The standard case runs `C:\BIN\CERTMENU < C:\OUT\nn\KEYS.TXT`.
// How DOSBox 0.74 serves buffered input (INT 21h 0Ah) from a redirected
// file: it takes the bytes one by one and echoes each to the screen as it
// takes it, as it echoes typed keys: the characters, then the CR that ends
// the line as a carriage return alone (no line feed). Only CR ends a line:
// an LF is an ordinary character, so "0\r\n1\r" gives the entries "0" and
// "\n1". Write every line of `keys` ending in "\r" alone. DOSBox never
// returns from the call, and the run is killed at its time limit, when the
// file ends before the CR, and also when a line is longer than the buffer
// takes (maximum - 1 characters): the line then never ends. So `keys` must
// end with a whole line, each line short enough; CERTMENU ends a run as
// Ctrl-C does when the file has ended at a prompt.
//
// After the program: its return code (ERRORLEVEL) goes to RC.TXT, then
// SCRDUMP writes the screen, then C:\OUT\RECORD.LOG, which the recording
// program appends to, is moved into the case's output folder.
//
// Versions. DOSBox builds differ where they depart from DOS, and the tests
// state each departure as data (dosbox_platform in support/dos_tables.h),
// not from a probe: they know one version, dosbox_known_version, and on
// another dosbox_missing() says so (the test skips, or fails under CI=true).
//
// Other ways in which DOSBox 0.74 is not MS-DOS, met by these tests:
// - the FAT image driver ignores the read-only bit: it deletes, truncates
//   and opens for writing a read-only file;
// - set file date and time (5701h) reports success and changes nothing, so
//   a file keeps the date and time of its last write;
// - files DOS creates on an imgmount'ed image get date and time 0;
// - the shell's FCB parsing leaves the drive byte 0 for a drive letter
//   that names no drive;
// - redirection on an IF line opens (and truncates) its file even when the
//   condition is false.
#pragma once

#include <string>
#include <vector>

#include "support/dos_case.h"

// The case and its result are shared with the FreeDOS runner; `stamps`,
// `entries` and `timed_out` are the FreeDOS runner's only.
using DosboxCase = DosCase;
using DosboxCaseResult = DosCaseResult;

struct DosboxOptions {
    // Put C: on a FAT image (mkfs.fat, mtools) mounted with imgmount, so
    // that files have real DOS attributes; otherwise C: is a host folder.
    bool image = false;
    int timeout_seconds = 120;  // for the whole batch
};

struct DosboxRun {
    bool timed_out = false;  // DOSBox was killed at the time limit
    std::string log;         // DOSBox's own output, for a failure message
    std::vector<DosboxCaseResult> cases;
};

// The DOSBox whose departures the tests state: 0.74-3, Debian's (and
// Ubuntu's) dosbox package, which CI installs.
inline constexpr char dosbox_known_version[] = "0.74-3";

// The version `dosbox -version` reports ("0.74-3"), or its first line when
// it is not DOSBox's own form.
std::string dosbox_version();

// Why DOSBox cannot run the DOS build's programs here (for image mode, also
// mkfs.fat and mtools), or "" when it can: a DOSBox other than
// dosbox_known_version is refused. In a test:
// REQUIRE_RUNNER(dosbox_missing(image)).
std::string dosbox_missing(bool image = false);

// Runs the cases in one DOSBox start. The programs come from build/dos.
DosboxRun run_dosbox(const std::vector<DosboxCase>& cases, const DosboxOptions& options = {});
