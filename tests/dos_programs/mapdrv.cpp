// MAPDRV file < cases: each line of standard input is a destination pattern,
// a TAB and a source path; writes to `file`, per line:
//   = <mapped name>   or   -   when the mapping is refused
// texts in the escaped form of support/output.h. Return code 0, 1 when the
// file cannot be written, 2 when the input cannot be read or a line has no
// TAB.
#include "dos/dos.h"
#include "dos/entry.h"
#include "files/mapping.h"
#include "input_lines.h"
#include "support/output.h"
#include "support/tail.h"

void program_entry() {
    if (!input_read_all()) {
        dos_terminate(2);
    }
    if (!output_open(command_tail_text(), false)) {
        dos_terminate(1);
    }
    while (char* pattern = input_next_line()) {
        char* source = pattern;
        while (*source != '\t') {
            if (*source++ == 0) {
                dos_terminate(2);
            }
        }
        *source++ = 0;
        const char* mapped = map_destination_name(pattern, source);
        if (mapped == nullptr) {
            output_text("-");
        } else {
            output_text("= ");
            output_escaped_text(mapped);
        }
        output_line_end();
    }
    dos_terminate(output_close() ? 0 : 1);
}
