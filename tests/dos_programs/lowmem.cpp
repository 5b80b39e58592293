// LOWMEM log paragraphs program: runs `program` (a path, with an empty
// tail and the keys of this program's standard input) in a memory block of
// exactly `paragraphs` paragraphs, then checks DOS's memory chain and
// writes to `log`:
//   L <llll>   the largest free block just before the launch: the block
//              the program was given (DOS gives a .COM the largest one)
//   E <eeee>   0 when the launch succeeded, else DOS's error code
//   R <rrrr>   the program's return code word (function 4Dh)
//   C <cccc>   0 when the memory chain is sound afterwards: every block
//              this program holds can be released and all the memory is
//              free again; else the DOS error code of the first refusal
// all four hex digits. The hole is made with blocks of this program's own:
// a small free block first, for DOS's copy of the environment, a kept
// paragraph, the free hole of `paragraphs`, and a kept block holding all
// the rest. Return code 0, 1 when the log cannot be written, 2 when the
// tail is not "log paragraphs program", 3 when the memory cannot be laid
// out so.
#include "console/decimal.h"
#include "dos/dos.h"
#include "dos/entry.h"
#include "support/memory_layout.h"
#include "support/output.h"
#include "support/tail.h"

namespace {

constexpr size_t path_capacity = 128;

char log_path[path_capacity];
char program_path[path_capacity];

[[noreturn]] void fail(uint8_t code) {
    dos_terminate(code);
}

}  // namespace

void program_entry() {
    const uint16_t psp = program_segment();
    dos_resize_memory(psp, static_cast<uint16_t>(stack_segment() - psp + paragraphs_past_stack));
    const char* tail = command_tail_text();
    char count_text[path_capacity];
    if (!next_word(&tail, log_path, sizeof log_path) ||
        !next_word(&tail, count_text, sizeof count_text) ||
        !next_word(&tail, program_path, sizeof program_path)) {
        fail(2);
    }
    const char* digits = count_text;
    const uint16_t paragraphs = parse_small(&digits);

    uint16_t blocks[4];
    const uint16_t sizes[3] = {environment_hole, 1, paragraphs};
    if (!take_adjacent_blocks(sizes, 4, blocks)) {
        fail(3);
    }
    if (dos_release_memory(blocks[0]).failed || dos_release_memory(blocks[2]).failed) {
        fail(3);
    }
    const uint16_t given = largest_free_block();

    const DosResult launched = launch_with_empty_tail(program_path);
    const uint16_t return_code = launched.failed ? 0 : dos_child_return_code();

    DosResult check = dos_release_memory(blocks[3]);
    if (!check.failed) {
        check = dos_release_memory(blocks[1]);
    }
    uint16_t chain = check.failed ? check.value : 0;
    if (chain == 0) {
        uint16_t ignored = 0;
        const DosResult all = dos_allocate_memory(all_memory, &ignored);
        chain = all.failed && all.value != dos_error::insufficient_memory ? all.value : 0;
    }

    if (!output_open(log_path, false)) {
        fail(1);
    }
    output_text("L ");
    output_hex(given, 4);
    output_line_end();
    output_text("E ");
    output_hex(launched.failed ? launched.value : 0, 4);
    output_line_end();
    output_text("R ");
    output_hex(return_code, 4);
    output_line_end();
    output_text("C ");
    output_hex(chain, 4);
    output_line_end();
    dos_terminate(output_close() ? 0 : 1);
}
