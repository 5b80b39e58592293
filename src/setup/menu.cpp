#include "setup/menu.h"
#include "common/text.h"
#include "console/writer.h"
#include "setup/flows.h"

char selection[selection_size];

namespace {

// The screen texts carry their cursor placements as the sequences that
// place_cursor writes (ESC "[row;columnH"), which the writer carries out; one
// text per screen keeps the program small. Lines end with LF CR.

// Continuation lines start with eleven blanks, under the text of "Enter".
// clang-format off
constexpr char menu[] =
    "\x1b[2J"
    "\x1b[5;5HEnter  0   to EXIT to DOS.\n\r"
    "\x1b[7;5HEnter  1   to print an expanded alternate certification form\n\r"
    "\x1b[8;5H           with 5 additional lines of text that include the\n\r"
    "\x1b[9;5H           contents of a user modifiable file (kepCERT.DAT)\n\r"
    "\x1b[10;5H           to be used as additional limiting condition(s).\n\r"
    "\x1b[12;5HEnter  2   to print the alternate certification with FIRREA\n\r"
    "\x1b[13;5H           statments and an Environmental Disclaimer.\n\r"
    "\x1b[15;5HEnter  3   to print an alternate certification with an Environmental\n\r"
    "\x1b[16;5H           Disclaimer only (does not include the FIRREA statements).\n\r";
// clang-format on

// Written over itself at each attempt, with no line end.
constexpr char prompt[] = "\x1b[22;5HPlease enter your selection:";

constexpr char invalid_answer[] = "\x1b[24;10H MUST ENTER   0,  1,  2,  OR  3   \n\r";

}  // namespace

void run_menu() {
    put_text(menu);
    for (;;) {
        // Nothing is blanked between attempts: the new entry's echo covers
        // the old one only as far as it reaches.
        put_text(prompt);
        read_line(selection);
        if (text_equal_nocase(selection, "0")) {
            finish();
        }
        if (text_equal_nocase(selection, "1")) {
            setup_expanded_form();
        }
        if (text_equal_nocase(selection, "2")) {
            setup_alternate_form("exhibit.1",
                                 "THE CERTIFICATION CONTAINING THE ADDITIONAL FIRREA STATMENTS",
                                 "AND ENVIRONMENTAL DISCLAIMER STATEMENT IS READY TO PRINT");
        }
        if (text_equal_nocase(selection, "3")) {
            setup_alternate_form("exhibit.2",
                                 "THE CERTIFICATION CONTAINING ONLY THE ENVIRONMENTAL DISCLAIMER",
                                 "IS READY TO PRINT.");
        }
        put_text(invalid_answer);
    }
}
