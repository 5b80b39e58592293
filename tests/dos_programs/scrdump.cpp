// SCRDUMP file: writes the screen as the program before it left it: the
// 80 x 25 characters of text video memory (B800:0000, characters only,
// row by row, 2,000 bytes), then the cursor of page 0 as two bytes, row and
// column from 0. Return code 0, or 1 when the file cannot be written.
#include "dos/dos.h"
#include "dos/entry.h"
#include "support/output.h"
#include "support/tail.h"

namespace {

constexpr uint16_t video_segment = 0xB800;
constexpr uint16_t bios_data_segment = 0x40;
constexpr uint16_t cursor_page_0 = 0x50;  // column byte, then row byte
constexpr uint16_t screen_cells = 80 * 25;

}  // namespace

void program_entry() {
    const uint16_t cursor = far_read_word(bios_data_segment, cursor_page_0);
    if (!output_open(command_tail_text(), false)) {
        dos_terminate(1);
    }
    for (uint16_t cell = 0; cell < screen_cells; ++cell) {
        const char character = static_cast<char>(far_read_byte(video_segment, cell * 2));
        output_bytes(&character, 1);
    }
    const char position[2] = {static_cast<char>(cursor >> 8), static_cast<char>(cursor)};
    output_bytes(position, 2);
    dos_terminate(output_close() ? 0 : 1);
}
