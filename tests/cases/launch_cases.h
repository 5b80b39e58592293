// The launch table: run_command starting real programs, shared by every
// runner (real children on the host, DOSBox, FreeDOS). A row is a case
// folder (the recording program put in as some paths, other files), the
// environment, the commands given to run_command, and what must come out:
// the tail as run_command leaves it and the return code after each command,
// every run of the recording program, the files afterwards and the screen.
//
// A runner lays the folder out with lay_out_launch_case, makes it the
// current directory, adds the row's environment to its DOS's own as SET
// would, runs the commands one after the other with one tail buffer (as
// tests/dos_programs/rundrv.cpp does), gathers a LaunchOutcome and hands it
// to expect_launch_outcome.
//
// Where the DOSes really differ (their command interpreter, their shell) a
// row reads the difference from its platform's LaunchPlatform; everything
// else is the same on all of them.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/record_log.h"

// In environment entries: the case folder's own DOS path, which only the
// runner knows (C:\CASEnn in DOSBox; "." on the host, whose case folder
// has a host path that is no DOS path).
inline const std::string launch_here = "$HERE";

// What a platform's own command interpreter and shell do where the
// platforms differ.
struct LaunchPlatform {
    std::string name;
    // A RENAME the interpreter refuses (the new name taken, the old one not
    // found): the start of the first screen row ("" for a blank screen) and
    // the return code word.
    std::string refused_rename_screen;
    int refused_rename_code;
    // The first screen row when /C names a batch file: "" when the
    // interpreter runs batch files (the host's stand-in runs only RENAME).
    std::string batch_screen;
    // "RENAME.BAT" is taken for the interpreter's own RENAME, given ".BAT"
    // as the old name (so it renames nothing), not for the batch file.
    bool rename_bat_is_internal;
    // The FCB drive byte the shell gives a program for a drive letter that
    // names no drive: the letter's number (A = 1) as DOS gives it, or 0.
    char no_drive_byte;
    // The interpreter works on the default drive run_command selected (A:,
    // where it finds no file); false: in C:'s current directory whatever the
    // default drive (the host's stand-in: the host DOS has no files on A:).
    bool interpreter_uses_default_drive;
    // The platform's own interpreter, as its COMSPEC names it.
    std::string interpreter = "Z:\\COMMAND.COM";
    // Where the interpreter's first screen row differs from
    // refused_rename_screen: for a RENAME whose old name is not found, and
    // for one given three words (RENAME.BAT's ".BAT" and the two names).
    std::optional<std::string> missing_rename_screen = {};
    std::optional<std::string> three_words_rename_screen = {};
    // The shell leaves both FCBs as it found them, not parsed, when the
    // first word names no drive: the child's FCBs then say nothing.
    bool no_drive_leaves_fcbs = false;
    // The name a program started by run_command finds for itself keeps the
    // case run_command gave DOS (its ".com" and ".exe" in lower case), where
    // other DOSes give it in upper case.
    bool keeps_launch_case = false;
    // The first screen row after the interpreter ran a batch file to its
    // end: "" for a blank screen.
    std::string batch_end_screen = "";
};

// The host's stand-in interpreter runs RENAME only: it never runs a batch
// file, so rename_bat_is_internal and no_drive_byte do not apply to it.
inline const LaunchPlatform host_launch_platform = {
    "host", "Duplicate file name or file not found", 1, "Bad command or file name", false, 0, false,
};

// DOSBox 0.74's interpreter refuses a RENAME without a word and ends with
// return code 0 either way.
inline const LaunchPlatform dosbox_launch_platform = {"dosbox", "", 0, "", true, 0, true};

// FreeDOS's interpreter, FreeCOM 0.82 pl 3: a message of its own for each
// refused RENAME, return code 0 either way; it takes RENAME.BAT for its
// RENAME, and its shell parses no FCB from a drive letter that names no
// drive (nor any after it).
inline const LaunchPlatform freedos_launch_platform = {
    "freedos",
    "rename: Permission denied",
    0,
    "",
    true,
    0,
    true,
    "A:\\COMMAND.COM",
    "File not found. - ",
    "Too many parameters. - ",
    true,
};

// MS-DOS 4.00's COMMAND.COM: one message for both refused RENAMEs, return
// code 0 either way; it takes RENAME.BAT for its RENAME; its shell gives a
// drive letter that names no drive its number, as DOS does; it shows its
// prompt as a batch file run with /C ends; and DOS keeps the case of the
// path it was given to run.
inline const LaunchPlatform msdos_launch_platform = {
    "msdos",
    "Duplicate file name or file not found",
    0,
    "",
    true,
    4,
    true,
    "A:\\COMMAND.COM",
    std::nullopt,
    "Too many parameters - ",
    false,
    true,
    "C>",
};

// The return code is not known (what DOS leaves after a launch that
// failed), or is kept from before (a drive change records none).
constexpr int unknown_code = -1;
constexpr int kept_code = -2;
// The tail is left as it was, its length byte included (a drive change).
constexpr int kept_tail = -1;

struct LaunchCommand {
    std::string name;
    std::string tail;      // the text before the CR: empty or starting with a blank
    int length;            // the length byte afterwards, or kept_tail
    std::string prepared;  // the bytes afterwards up to the NUL (not for kept_tail)
    int code;              // last_return_code() afterwards, unknown_code or kept_code
};

// One run of the recording program.
struct LaunchChild {
    std::string program;  // relative to the case folder, "\" between folders
    int tail_length;
    std::string tail;  // CR included
    // Drive, name and extension: 12 bytes each; "" when they say nothing
    // (not checked).
    std::string first_fcb, second_fcb;
};

using LaunchFiles = std::map<std::string, std::string>;

struct LaunchCase {
    std::string name;
    // Paths ("/" between folders, upper case) that get the recording program.
    std::vector<std::string> recorders;
    // Other files: path to bytes; a path ending in "/" is an empty folder.
    LaunchFiles files;
    // "NAME=value" entries set as SET would (replacing a variable of that
    // name, "NAME=" removing it); launch_here stands for the case folder.
    std::vector<std::string> environment;
    std::vector<LaunchCommand> commands;
    std::vector<LaunchChild> children;  // in order
    LaunchFiles files_after;            // every file but the recorders
    // The start of the first screen row afterwards that is not blank; ""
    // for a blank screen.
    std::string screen;
};

std::vector<LaunchCase> launch_cases(const LaunchPlatform& platform);

// The FCB bytes of a parsed name: the drive byte and the 11 name bytes.
std::string launch_fcb(char drive, const std::string& name_and_extension);

// `text` with launch_here replaced by `folder`.
std::string with_launch_here(const std::string& text, const std::string& folder);

// Writes the row's recorders (executable, from `recorder`, the recording
// program's bytes) and files under the host folder `folder`.
void lay_out_launch_case(const LaunchCase& row, const std::string& folder,
                         const std::string& recorder);

// What a runner saw of one row.
struct LaunchCommandResult {
    int length_before = 0, length = 0;  // the tail's length byte
    std::string prepared;               // the tail's bytes up to the NUL, escaped (escape_text)
    int code_before = 0, code = 0;      // last_return_code()
};

struct LaunchOutcome {
    std::vector<LaunchCommandResult> commands;
    // Programs relative to the case folder, "\" between folders.
    std::vector<LaunchRecord> children;
    // The case folder's files, path ("/" between folders) to bytes; the
    // recorders may be among them.
    LaunchFiles files;
    std::vector<std::string> screen;  // the rows
    // The row's environment with launch_here replaced, as the children
    // must find it.
    std::vector<std::string> environment;
};

// The results of RUNDRV's output (tests/dos_programs/rundrv.cpp), one for
// each command; its tail buffer and kept return code start at 0. False when
// the text is not in RUNDRV's format.
bool parse_rundrv_output(const std::string& text, std::vector<LaunchCommandResult>* results);

// Checks the outcome against the row (gtest failures, labelled with the
// row's name by the caller's SCOPED_TRACE).
void expect_launch_outcome(const LaunchCase& row, const LaunchOutcome& outcome);
