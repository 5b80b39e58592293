// COPYDRV source destination [keep]: copy_file(source, destination, Always).
// With `keep` (hexadecimal paragraphs), the driver first takes for itself all
// free memory but at most `keep` paragraphs, so that the copy gets no buffer
// (keep 0) or a small one. Return code 0 when the copy was completed, 1 when
// not, 2 when the tail is not understood.
#include "dos/dos.h"
#include "dos/entry.h"
#include "files/copy.h"
#include "support/tail.h"

namespace {

// The words of the tail, kept off the small stack.
char source[128];
char destination[128];
char keep_text[128];

bool parse_hex(const char* text, uint16_t* value) {
    *value = 0;
    if (*text == 0) {
        return false;
    }
    for (; *text != 0; ++text) {
        const char c = *text;
        const int digit = (c >= '0' && c <= '9')   ? c - '0'
                          : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                          : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                                   : -1;
        if (digit < 0 || *value > 0x0FFF) {
            return false;
        }
        *value = static_cast<uint16_t>(*value * 16 + digit);
    }
    return true;
}

// Allocates free blocks until none larger than `keep` paragraphs is left.
// A block of `keep` is set aside first and given back last, so that the
// copy's buffer lies low in memory: at the top lies COMMAND.COM's transient
// part, which MS-DOS 4.00's COMMAND.COM does not always reload whole once a
// copy has written over it.
void take_memory_but(uint16_t keep) {
    uint16_t largest = 0;
    const DosResult kept = keep != 0 ? dos_allocate_memory(keep, &largest) : DosResult{true, 0};
    for (;;) {
        const DosResult probe = dos_allocate_memory(0xFFFF, &largest);
        if (!probe.failed || largest <= keep || dos_allocate_memory(largest, &largest).failed) {
            break;
        }
    }
    if (!kept.failed) {
        dos_release_memory(kept.value);
    }
}

}  // namespace

void program_entry() {
    // A .COM owns all memory when it starts: give back what it does not use.
    dos_resize_memory(program_segment(), static_cast<uint16_t>(stack_segment() - program_segment() +
                                                               paragraphs_past_stack));
    const char* tail = command_tail_text();
    if (!next_word(&tail, source, sizeof source) ||
        !next_word(&tail, destination, sizeof destination)) {
        dos_terminate(2);
    }
    if (next_word(&tail, keep_text, sizeof keep_text)) {
        uint16_t keep;
        if (!parse_hex(keep_text, &keep)) {
            dos_terminate(2);
        }
        take_memory_but(keep);
    }
    dos_terminate(copy_file(source, destination, CopyMode::Always) ? 0 : 1);
}
