// Start-up: the program's block shrunk past its stack, the environment kept.
#include "setup/start_up.h"
#include "common/process.h"
#include "dos/dos.h"

void start_up() {
    const uint16_t psp = program_segment();
    // Everything above is given back, for the copy buffer and the launched
    // programs. A failure only leaves them less memory.
    dos_resize_memory(psp, static_cast<uint16_t>(stack_segment() - psp + paragraphs_past_stack));
    keep_environment_segment(far_read_word(psp, psp_environment_offset));
}
