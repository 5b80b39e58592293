// The EXEC parameter block, the FCBs filled from a tail, and the return
// code of the last child.
#include "launch/launch_record.h"

#include "common/process.h"
#include "common/text.h"
#include "dos/dos.h"

// Parsing a tail fills the FCBs, and point_launch_block gives the block far addresses of them and
// of the counted tail. The block holds addresses, so those buffers must stay intact until the
// launch.
LaunchBlock launch_block;
Fcb launch_fcbs[2];

namespace {

constexpr uint8_t drive_letter_base = 64;  // "A" gives drive 1

// The parse's position and the end of the tail area; reaching the end reads
// as the CR that ends every tail.
const char* parse_at;
const char* parse_end;

// At the end the position stays put, so further calls keep giving CR.
char next_char() {
    return parse_at == parse_end ? character_carriage_return : upcase_next(&parse_at);
}

void clear_fcbs() {
    uint8_t* byte = reinterpret_cast<uint8_t*>(launch_fcbs);
    for (size_t i = 0; i < sizeof launch_fcbs; ++i) {
        // Blanks fill the name and extension after the drive byte; a drive of 0 means the default
        // drive.
        const size_t in_fcb = i % sizeof(Fcb);
        byte[i] = (in_fcb >= 1 && in_fcb <= fcb_name_size + fcb_extension_size) ? ' ' : 0;
    }
}

}  // namespace

void parse_tail_names(const char* text) {
    parse_at = text;
    parse_end = text + tail_area_size;
    clear_fcbs();
    for (Fcb* fcb = launch_fcbs;; ++fcb) {
        char character;
        while ((character = next_char()) == ' ') {
        }
        if (character == character_carriage_return) {
            return;
        }
        // The position is already past the character, so this looks one ahead, testing for the end
        // before it reads. "b:" arrives as "B", 66, and gives drive 2.
        if (parse_at != parse_end && *parse_at == ':') {
            fcb->drive = static_cast<uint8_t>(character - drive_letter_base);
            ++parse_at;
            character = next_char();
        }
        char* field = fcb->name;
        size_t room = fcb_name_size;
        bool in_extension = false;
        // Characters beyond a field's room are read but dropped: "REPORT12345.TEXT" leaves
        // "REPORT12" and "TEX".
        while (character != ' ' && character != character_carriage_return) {
            if (character == '.' && !in_extension) {
                in_extension = true;
                field = fcb->extension;
                room = fcb_extension_size;
            } else if (room != 0) {
                *field++ = character;
                --room;
            }
            character = next_char();
        }
        // Stopping after the second FCB keeps the pointer inside the array; later names are
        // ignored.
        if (character == character_carriage_return || fcb == &launch_fcbs[1]) {
            return;
        }
    }
}

void point_launch_block(const char* counted_tail) {
    launch_block.environment = environment_segment();
    launch_block.command_tail = near_to_far(counted_tail);
    launch_block.first_fcb = near_to_far(&launch_fcbs[0]);
    launch_block.second_fcb = near_to_far(&launch_fcbs[1]);
}

namespace {

uint16_t kept_return_code;

}  // namespace

// DOS hands out a child's code only once, so the word is kept for repeated reading.
void record_return_code() {
    kept_return_code = dos_child_return_code();
}

uint16_t last_return_code() {
    return kept_return_code;
}
