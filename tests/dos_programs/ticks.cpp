// TICKS log: appends the BIOS timer tick count (the double word at
// 0040:006C, 18.2 ticks a second, counted from midnight) to `log` as a
// decimal line, for the benchmarks' timing of a batch's steps. Return code
// 0, 1 when the log cannot be written, 2 when the tail names none.
#include "console/decimal.h"
#include "dos/dos.h"
#include "dos/entry.h"
#include "support/output.h"
#include "support/tail.h"

namespace {

constexpr uint16_t bios_data_segment = 0x0040;
constexpr uint16_t tick_count_offset = 0x006C;
constexpr size_t path_capacity = 128;

char log_path[path_capacity];
char tick_text[long_text_size];

// Read high, low, high again: a carry from the low word between the reads
// would pair an old high word with a new low one.
uint32_t tick_count() {
    uint16_t high, low;
    do {
        high = far_read_word(bios_data_segment, tick_count_offset + 2);
        low = far_read_word(bios_data_segment, tick_count_offset);
    } while (far_read_word(bios_data_segment, tick_count_offset + 2) != high);
    return static_cast<uint32_t>(high) << 16 | low;
}

}  // namespace

void program_entry() {
    const uint32_t ticks = tick_count();
    const char* tail = command_tail_text();
    if (!next_word(&tail, log_path, sizeof log_path)) {
        dos_terminate(2);
    }
    format_long(static_cast<int32_t>(ticks), tick_text);
    if (!output_open(log_path, true)) {
        dos_terminate(1);
    }
    output_text(tick_text);
    output_line_end();
    dos_terminate(output_close() ? 0 : 1);
}
