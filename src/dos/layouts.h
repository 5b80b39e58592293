// DOS's records byte for byte, its limits and error codes, and the memory
// the program keeps past its image: one place for both trees and the tests.
#pragma once

#include <stddef.h>
#include <stdint.h>

// A real-mode address, offset first as DOS stores it.
struct FarPointer {
    uint16_t offset;
    uint16_t segment;
};
static_assert(sizeof(FarPointer) == 4);

// The record that find first / find next fill at the transfer address.
struct [[gnu::packed]] FindRecord {
    uint8_t reserved[21];  // DOS's own state for find next
    uint8_t attribute;
    uint16_t time;
    uint16_t date;
    uint32_t size;
    char name[13];  // NUL-terminated, upper case
};
static_assert(sizeof(FindRecord) == 43);
static_assert(offsetof(FindRecord, attribute) == 21);
static_assert(offsetof(FindRecord, name) == 30);

// The EXEC parameter block of load and execute.
struct [[gnu::packed]] LaunchBlock {
    uint16_t environment;  // segment of the child's environment
    FarPointer command_tail;
    FarPointer first_fcb;
    FarPointer second_fcb;
};
static_assert(sizeof(LaunchBlock) == 14);

// An unopened file control block.
constexpr size_t fcb_name_size = 8;
constexpr size_t fcb_extension_size = 3;
struct [[gnu::packed]] Fcb {
    uint8_t drive;  // 0 = default, 1 = A
    char name[fcb_name_size];
    char extension[fcb_extension_size];
    uint8_t rest[25];
};
static_assert(sizeof(Fcb) == 37);

// The buffer of buffered keyboard input: maximum, count typed, text + CR.
constexpr size_t keyboard_text_size = 128;
struct [[gnu::packed]] KeyboardBuffer {
    uint8_t maximum;
    uint8_t count;
    char text[keyboard_text_size];
};

// A file's date and time as DOS packs them.
struct FileStamp {
    uint16_t time;  // hours, minutes, two-second units
    uint16_t date;  // years since 1980, month, day
};

// Offset of the environment segment in the program segment prefix.
constexpr uint16_t psp_environment_offset = 0x2C;

// The tail area of a program segment prefix after the length byte: the text
// and its CR. A longer tail cannot reach a child.
constexpr uint16_t tail_area_size = 127;

// The largest environment DOS builds (32 KiB); nothing past it is read.
constexpr uint16_t environment_limit = 0x8000;

// The program's own memory, past its image and BSS: the stack, 400h bytes
// on a paragraph boundary (com.ld reserves this figure, which the DOS build
// reads from here), and the paragraphs kept from the stack's segment on
// while a child runs: the stack and some room above it.
constexpr uint16_t stack_bytes = 0x400;
constexpr uint16_t stack_paragraphs = stack_bytes / 16;
constexpr uint16_t paragraphs_past_stack = 0x60;
static_assert(paragraphs_past_stack >= stack_paragraphs);

// The most paragraphs CERTMENU.COM's image (PSP, code, data and BSS) may
// take from the PSP to the stack: its link refuses more (com.ld, with the
// figure read from here), and a build without the DOS link models the
// program's block with this figure in place of the link's own.
constexpr uint16_t program_image_paragraphs_limit = 0x200;

// DOS's error codes, as the calls return them.
namespace dos_error {

constexpr uint16_t invalid_function = 1;
constexpr uint16_t file_not_found = 2;
constexpr uint16_t path_not_found = 3;
constexpr uint16_t too_many_open_files = 4;
constexpr uint16_t access_denied = 5;
constexpr uint16_t invalid_handle = 6;
constexpr uint16_t blocks_destroyed = 7;  // the memory control blocks
constexpr uint16_t insufficient_memory = 8;
constexpr uint16_t invalid_memory_block = 9;
constexpr uint16_t invalid_environment = 10;
constexpr uint16_t invalid_format = 11;
constexpr uint16_t invalid_access_code = 12;
constexpr uint16_t invalid_data = 13;
constexpr uint16_t invalid_drive = 15;
constexpr uint16_t no_more_files = 18;

}  // namespace dos_error
