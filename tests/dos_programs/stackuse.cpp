// STACKUSE log start end program: runs `program` (a path, with an empty tail
// and the keys of this program's standard input) in a memory block whose
// first 32 KiB hold a known byte, then writes to `log` the bytes of its
// stack that the run used: from the lowest byte in start..end (decimal
// offsets in the program's segment, end past the stack) that no longer
// holds that byte, to end, as "U hhhh" (four hex digits), and "E eeee",
// 0 when the launch succeeded, else DOS's error code. Everything that ran
// on the program's stack counts: its own calls and the interrupts taken
// meanwhile (DOS's, the BIOS's, the hardware's). The block is laid out as
// LOWMEM lays out its hole: a small free block first, for DOS's copy of
// the environment, a kept paragraph, then the painted block, free, holding
// all the rest, which DOS gives the .COM. Return code 0, 1 when the log
// cannot be written, 2 when the tail is not "log start end program", 3
// when the memory cannot be laid out so.
#include "console/decimal.h"
#include "dos/dos.h"
#include "dos/entry.h"
#include "support/memory_layout.h"
#include "support/output.h"
#include "support/tail.h"
#include "support/test_services.h"

namespace {

constexpr uint16_t painted_paragraphs = 0x800;
constexpr uint16_t paint_step = 0x400;  // paragraphs each fill covers: 16 KiB
constexpr uint8_t paint = 0xA5;
constexpr size_t path_capacity = 128;

char log_path[path_capacity];
char program_path[path_capacity];

uint16_t next_number(const char** tail) {
    char word[path_capacity];
    if (!next_word(tail, word, sizeof word)) {
        dos_terminate(2);
    }
    const char* digits = word;
    return parse_small(&digits);
}

}  // namespace

void program_entry() {
    const uint16_t psp = program_segment();
    dos_resize_memory(psp, static_cast<uint16_t>(stack_segment() - psp + paragraphs_past_stack));
    const char* tail = command_tail_text();
    if (!next_word(&tail, log_path, sizeof log_path)) {
        dos_terminate(2);
    }
    const uint16_t start = next_number(&tail);
    const uint16_t end = next_number(&tail);
    if (!next_word(&tail, program_path, sizeof program_path) || start >= end) {
        dos_terminate(2);
    }

    uint16_t blocks[3];
    const uint16_t sizes[2] = {environment_hole, 1};
    if (!take_adjacent_blocks(sizes, 3, blocks)) {
        dos_terminate(3);
    }
    const uint16_t program = blocks[2];
    for (uint16_t done = 0; done < painted_paragraphs; done += paint_step) {
        far_fill(static_cast<uint16_t>(program + done), paint_step * 16, paint);
    }
    if (dos_release_memory(blocks[0]).failed || dos_release_memory(program).failed) {
        dos_terminate(3);
    }

    const DosResult launched = launch_with_empty_tail(program_path);
    uint16_t lowest = end;
    for (uint16_t offset = end; offset > start; --offset) {
        if (far_read_byte(program, static_cast<uint16_t>(offset - 1)) != paint) {
            lowest = static_cast<uint16_t>(offset - 1);
        }
    }

    if (!output_open(log_path, false)) {
        dos_terminate(1);
    }
    output_text("U ");
    output_hex(static_cast<uint16_t>(end - lowest), 4);
    output_line_end();
    output_text("E ");
    output_hex(launched.failed ? launched.value : 0, 4);
    output_line_end();
    dos_terminate(output_close() ? 0 : 1);
}
