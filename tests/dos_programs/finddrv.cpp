// FINDDRV file < patterns: runs find_first_file / find_next_file for each
// line of standard input (one pattern a line, blanks kept) and writes to
// `file`, per pattern:
//   P <pattern>
//   M <name position, 2 hex digits> <1 after the directory retry, else 0> <result path>
// one M line per match; texts in the escaped form of support/output.h.
// Return code 0, 1 when the file cannot be written, 2 when the input cannot
// be read.
#include "dos/dos.h"
#include "dos/entry.h"
#include "files/search.h"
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
    while (const char* pattern = input_next_line()) {
        output_text("P ");
        output_escaped_text(pattern);
        output_line_end();
        for (bool found = find_first_file(pattern); found; found = find_next_file()) {
            output_text("M ");
            output_hex(search_state.name_position, 2);
            output_text(search_state.from_directory_retry ? " 1 " : " 0 ");
            output_escaped_text(search_state.result_path);
            output_line_end();
        }
    }
    dos_terminate(output_close() ? 0 : 1);
}
