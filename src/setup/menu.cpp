// The menu screen and its selection loop, which hands over to the flows.
#include "setup/menu.h"
#include "common/text.h"
#include "console/cursor.h"
#include "console/writer.h"
#include "setup/ending.h"
#include "setup/flows.h"
#include "setup/read_line.h"
#include "setup/screen_lines.h"

char selection[selection_size];

namespace {

// Continuation lines start with eleven blanks, under the text of "Enter".
constexpr ScreenLine menu_lines[] = {
    {"5", "Enter  0   to EXIT to DOS."},
    {"7", "Enter  1   to print an expanded alternate certification form"},
    {"8", "           with 5 additional lines of text that include the"},
    {"9", "           contents of a user modifiable file (kepCERT.DAT)"},
    {"10", "           to be used as additional limiting condition(s)."},
    {"12", "Enter  2   to print the alternate certification with FIRREA"},
    {"13", "           statments and an Environmental Disclaimer."},
    {"15", "Enter  3   to print an alternate certification with an Environmental"},
    {"16", "           Disclaimer only (does not include the FIRREA statements)."},
};

}  // namespace

bool is_menu_entry(const char* line) {
    return line[0] >= '0' && line[0] <= '3' && line[1] == character_nul;
}

void run_menu() {
    show_lines(menu_lines, sizeof menu_lines / sizeof menu_lines[0]);
    for (;;) {
        // Nothing is blanked between attempts: the new entry's echo covers
        // the old one only as far as it reaches.
        place_cursor("22", "5");
        put_text("Please enter your selection:");
        read_line(selection);
        if (is_menu_entry(selection)) {
            switch (selection[0]) {
                case '0':
                    finish();
                case '1':
                    setup_expanded_form();
                case '2':
                    setup_alternate_form(
                        "exhibit.1", "THE CERTIFICATION CONTAINING THE ADDITIONAL FIRREA STATMENTS",
                        "AND ENVIRONMENTAL DISCLAIMER STATEMENT IS READY TO PRINT");
                default:
                    setup_alternate_form(
                        "exhibit.2",
                        "THE CERTIFICATION CONTAINING ONLY THE ENVIRONMENTAL DISCLAIMER",
                        "IS READY TO PRINT.");
            }
        }
        place_cursor("24", "10");
        put_text(" MUST ENTER   0,  1,  2,  OR  3   ");
        put_text(line_end);
    }
}
