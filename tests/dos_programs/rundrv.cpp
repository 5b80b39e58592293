// RUNDRV file < commands: for each line of standard input, "<name><tail>"
// (the name runs to the first blank; the tail is the rest of the line, its
// blanks kept, and gets a CR), calls run_command(name, tail) and writes to
// `file`:
//   C <name>
//   T <ll> <bytes>   the tail as run_command left it: its length byte, two
//                    hex digits, and its bytes up to the NUL
//   R <rrrr>         the last return code word
// texts in the escaped form of support/output.h. The driver first shrinks
// its memory as the program's start-up does, so that children can load.
// Return code 0, 1 when the file cannot be written, 2 when the input cannot
// be read, 3 when a line does not fit the tail buffer.
#include "common/process.h"
#include "common/text.h"
#include "dos/dos.h"
#include "dos/entry.h"
#include "input_lines.h"
#include "launch/command.h"
#include "launch/launch_record.h"
#include "support/output.h"
#include "support/tail.h"

namespace {

constexpr size_t tail_capacity = 128;  // text, CR and NUL

// The length byte, then the tail.
char tail_buffer[1 + tail_capacity];

}  // namespace

void program_entry() {
    const uint16_t psp = program_segment();
    dos_resize_memory(psp, static_cast<uint16_t>(stack_segment() - psp + paragraphs_past_stack));
    keep_environment_segment(far_read_word(psp, psp_environment_offset));
    if (!input_read_all()) {
        dos_terminate(2);
    }
    if (!output_open(command_tail_text(), false)) {
        dos_terminate(1);
    }
    while (char* line = input_next_line()) {
        char* tail = line;
        while (*tail != 0 && *tail != ' ') {
            ++tail;
        }
        char* const text = tail_buffer + 1;
        if (!text_copy_bounded(tail, text, tail_capacity - 1)) {
            output_close();
            dos_terminate(3);
        }
        text_append("\r", text);
        *tail = 0;
        run_command(line, text);

        output_text("C ");
        output_escaped_text(line);
        output_line_end();
        output_text("T ");
        output_hex(static_cast<uint8_t>(tail_buffer[0]), 2);
        output_text(" ");
        output_escaped_text(text);
        output_line_end();
        output_text("R ");
        output_hex(last_return_code(), 4);
        output_line_end();
    }
    dos_terminate(output_close() ? 0 : 1);
}
