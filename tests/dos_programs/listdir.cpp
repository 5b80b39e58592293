// LISTDIR pattern file: writes to `file` one line for each directory entry
// that find first / find next give for `pattern` with every attribute bit
// in the mask (hidden, system and directories too): the name as DOS
// reports it, a blank, and the attribute byte in two hex digits.
#include "dos/dos.h"
#include "dos/entry.h"
#include "support/output.h"
#include "support/tail.h"

namespace {

constexpr uint16_t every_entry = attribute_hidden | attribute_system | attribute_directory;
char pattern[128];
char path[128];
FindRecord record;

}  // namespace

void program_entry() {
    const char* tail = command_tail_text();
    if (!next_word(&tail, pattern, sizeof pattern) || !next_word(&tail, path, sizeof path) ||
        !output_open(path, false)) {
        dos_terminate(1);
    }
    dos_set_transfer_address(&record);
    for (DosResult result = dos_find_first(pattern, every_entry); !result.failed;
         result = dos_find_next()) {
        output_text(record.name);
        output_text(" ");
        output_hex(record.attribute, 2);
        output_line_end();
    }
    dos_terminate(output_close() ? 0 : 1);
}
