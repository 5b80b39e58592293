// DOS's published record layouts, byte for byte.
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
