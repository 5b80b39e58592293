// The recording program: tests copy it in as RENAME.COM or RENAME.EXE (it
// has no EXE header, so DOS loads it as a .COM under either name) and read
// what the launcher really passed. Each run appends one record to
// C:\OUT\RECORD.LOG (created when missing) and ends with return code 0.
//
// A record is a run of lines, each ended by CR LF:
//   RECORD
//   PROGRAM <path>    the program's own path, after the environment's
//                     double NUL and the count word
//   TAIL <ll> <text>  <ll>: the tail's length byte at PSP:80h, two hex
//                     digits; <text>: the bytes from PSP:81h up to and
//                     including the CR (all 127 when there is no CR)
//   AFTER <text>      the bytes after that CR up to the first NUL (not
//                     included), at most to the end of the tail area
//                     (PSP:FFh): the rest of the string the parent passed,
//                     as DOS copies the whole tail area; absent when TAIL
//                     has no CR
//   FCB1 <bytes>      the 12 bytes drive, name and extension at PSP:5Ch
//   FCB2 <bytes>      the same at PSP:6Ch
//   ENV <entry>       one line for each environment entry, in order
//   MEMORY <pppp>     the largest free memory block (48h with BX=FFFFh), in
//                     paragraphs, four hex digits, once the recorder has
//                     shrunk its own block to its image and stack: the
//                     memory a program started in its place would find
//   PARENT <pppp> <oooo> <ssss>
//                     the parent's PSP segment (PSP:16h), and the owner and
//                     the size in paragraphs of the memory block in front of
//                     it (its memory control block, at segment - 1): the
//                     memory the parent keeps while the recorder runs
//   CURSOR <rr> <cc>  row and column of the cursor of page 0 (BIOS data
//                     area 0040:0051 and 0040:0050) as the recorder found
//                     it, from 0, two hex digits each
//   END
// Values are escaped: the bytes "!" to "~" stand for themselves, except
// "%"; every other byte, the blank included, is "%" and two upper-case hex
// digits. tests/support/record_log.h reads this format.
#include "dos/dos.h"
#include "dos/entry.h"
#include "support/output.h"

namespace {

constexpr uint16_t tail_offset = 0x80;
constexpr uint16_t parent_offset = 0x16;
constexpr uint16_t block_owner_offset = 1;  // in a memory control block
constexpr uint16_t block_size_offset = 3;
constexpr uint16_t bios_data_segment = 0x40;
constexpr uint16_t cursor_column_offset = 0x50;  // page 0; the row follows
constexpr uint16_t first_fcb_offset = 0x5C;
constexpr uint16_t second_fcb_offset = 0x6C;
constexpr uint16_t fcb_name_bytes = 12;  // drive, 8 + 3
constexpr uint16_t path_limit = 128;
constexpr uint16_t all_memory = 0xFFFF;

void line(const char* key) {
    output_text(key);
    output_text(" ");
}

void far_escaped(uint16_t segment, uint16_t offset, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i) {
        output_escaped(far_read_byte(segment, static_cast<uint16_t>(offset + i)));
    }
}

// Writes the string at segment:offset (at most `limit` bytes); returns the
// offset after its NUL.
uint16_t far_string(uint16_t segment, uint16_t offset, uint16_t limit) {
    for (uint16_t i = 0; i < limit; ++i, ++offset) {
        const uint8_t byte = far_read_byte(segment, offset);
        if (byte == 0) {
            return static_cast<uint16_t>(offset + 1);
        }
        output_escaped(byte);
    }
    return offset;
}

// Offset of the NUL that ends the environment's entries, or the limit.
uint16_t environment_end(uint16_t environment) {
    uint16_t offset = 0;
    while (offset < environment_limit && far_read_byte(environment, offset) != 0) {
        while (offset < environment_limit && far_read_byte(environment, offset) != 0) {
            ++offset;
        }
        ++offset;
    }
    return offset;
}

}  // namespace

void program_entry() {
    const uint16_t psp = program_segment();
    const uint16_t environment = far_read_word(psp, psp_environment_offset);
    const uint8_t cursor_column = far_read_byte(bios_data_segment, cursor_column_offset);
    const uint8_t cursor_row = far_read_byte(bios_data_segment, cursor_column_offset + 1);

    dos_resize_memory(psp, static_cast<uint16_t>(stack_segment() - psp + stack_paragraphs));
    uint16_t largest = 0;
    dos_allocate_memory(all_memory, &largest);

    if (!output_open("C:\\OUT\\RECORD.LOG", true)) {
        dos_terminate(1);
    }
    output_text("RECORD");
    output_line_end();

    line("PROGRAM");
    const uint16_t end = environment != 0 ? environment_end(environment) : environment_limit;
    if (end < environment_limit) {
        far_string(environment, static_cast<uint16_t>(end + 3), path_limit);
    }
    output_line_end();

    line("TAIL");
    output_hex(far_read_byte(psp, tail_offset), 2);
    output_text(" ");
    uint16_t at = 1;
    bool ended = false;
    for (; at <= tail_area_size && !ended; ++at) {
        const uint8_t byte = far_read_byte(psp, static_cast<uint16_t>(tail_offset + at));
        output_escaped(byte);
        ended = byte == '\r';
    }
    output_line_end();
    if (ended) {
        line("AFTER");
        for (; at <= tail_area_size; ++at) {
            const uint8_t byte = far_read_byte(psp, static_cast<uint16_t>(tail_offset + at));
            if (byte == 0) {
                break;
            }
            output_escaped(byte);
        }
        output_line_end();
    }

    line("FCB1");
    far_escaped(psp, first_fcb_offset, fcb_name_bytes);
    output_line_end();
    line("FCB2");
    far_escaped(psp, second_fcb_offset, fcb_name_bytes);
    output_line_end();

    for (uint16_t offset = 0; environment != 0 && offset < end;) {
        line("ENV");
        offset = far_string(environment, offset, static_cast<uint16_t>(end - offset));
        output_line_end();
    }

    line("MEMORY");
    output_hex(largest, 4);
    output_line_end();
    const uint16_t parent = far_read_word(psp, parent_offset);
    const uint16_t parent_block = static_cast<uint16_t>(parent - 1);
    line("PARENT");
    output_hex(parent, 4);
    output_text(" ");
    output_hex(far_read_word(parent_block, block_owner_offset), 4);
    output_text(" ");
    output_hex(far_read_word(parent_block, block_size_offset), 4);
    output_line_end();
    line("CURSOR");
    output_hex(cursor_row, 2);
    output_text(" ");
    output_hex(cursor_column, 2);
    output_line_end();
    output_text("END");
    output_line_end();
    dos_terminate(output_close() ? 0 : 1);
}
