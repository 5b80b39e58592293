// The program's screen texts, as the tests expect to see them: the menu,
// the closing line, the ready messages and the messages that end a run.
#pragma once

#include <string>

struct ExpectedLine {
    int row;  // from 0; every line starts at column 5 (index 4)
    const char* text;
};

inline constexpr ExpectedLine expected_menu_lines[] = {
    {4, "Enter  0   to EXIT to DOS."},
    {6, "Enter  1   to print an expanded alternate certification form"},
    {7, "           with 5 additional lines of text that include the"},
    {8, "           contents of a user modifiable file (kepCERT.DAT)"},
    {9, "           to be used as additional limiting condition(s)."},
    {11, "Enter  2   to print the alternate certification with FIRREA"},
    {12, "           statments and an Environmental Disclaimer."},
    {14, "Enter  3   to print an alternate certification with an Environmental"},
    {15, "           Disclaimer only (does not include the FIRREA statements)."},
};

inline constexpr char expected_invalid_entry[] = " MUST ENTER   0,  1,  2,  OR  3   ";
inline constexpr char expected_closing_line[] =
    "Type  kep  followed by the ENTER key to execute program.";

// The ready message of each entry at rows 10, 11 (and 12), column 5 (index:
// entry - 1; entries 2 and 3 have two lines).
inline constexpr const char* expected_ready_lines[3][3] = {
    {"THE EXPANDED CERTIFICATION FORM IS READY TO PRINT.",
     "BE SURE THAT THE 10TH CERTIFICATION CONTAINS NO MORE THAN",
     "5 LINES ELSE THE ALTERNATE CERTIFICATION WILL PRINT IMPROPERLY."},
    {"THE CERTIFICATION CONTAINING THE ADDITIONAL FIRREA STATMENTS",
     "AND ENVIRONMENTAL DISCLAIMER STATEMENT IS READY TO PRINT", nullptr},
    {"THE CERTIFICATION CONTAINING ONLY THE ENVIRONMENTAL DISCLAIMER", "IS READY TO PRINT.",
     nullptr},
};

// The messages at row 10, column 10 that end a run without a ready message.
inline constexpr char expected_reload_condition[] =
    "RELOAD MASTER DISK CONTAINING THE kepCERT.BAK FILE.";
inline constexpr char expected_reload_exhibits[] =
    "RELOAD MASTER DISK CONTAINING THE EXHIBIT FILES.";
inline constexpr char expected_not_removed[] =
    "THE ACTIVE TEMPLATE EXHIBIT.TPL COULD NOT BE REMOVED.";
inline constexpr char expected_not_activated[] =
    "THE CONDITION FILE kepCERT.DAT COULD NOT BE ACTIVATED.";
inline constexpr char expected_not_copied[] = "THE TEMPLATE COULD NOT BE COPIED TO EXHIBIT.TPL.";

// The Linux build's refusals before the menu, on standard error: a DOS name
// that two host files share (the message names both), a directory that
// cannot be listed, a directory whose path cannot be had.
inline constexpr char expected_one_dos_name[] = " are one name to DOS.";
inline constexpr char expected_folder_not_listable[] =
    "CERTMENU cannot work in this directory: its list of files cannot be read (Permission "
    "denied).";
inline constexpr char expected_path_unusable[] =
    "CERTMENU cannot work in this directory: its path is too long for this system, or it was "
    "removed.";

// What a run that waits for another in its directory says on standard
// error, once the other is found stopped (after "(process <pid>").
inline constexpr char expected_holder_stopped[] = ") is stopped: bring it back (fg) or end it.";
