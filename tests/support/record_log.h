// Reads the log of the recording programs: tests/dos_programs/record.cpp
// under DOS and its host twin in tests/host_programs/ both append one
// record per run in this format (each line ended by CR LF or LF):
//   RECORD
//   PROGRAM <path>      the program's own path as DOS gave it
//   TAIL <ll> <text>    the length byte at PSP:80h (two hex digits), then
//                       the bytes from PSP:81h up to and including the CR
//   AFTER <text>        optional: the bytes after that CR up to the first
//                       NUL, at most to PSP:FFh
//   FCB1 <bytes>        12 bytes at PSP:5Ch: drive, 8-byte name, extension
//   FCB2 <bytes>        12 bytes at PSP:6Ch
//   ENV <entry>         one line per environment entry, in order
//   MEMORY <pppp>       optional: largest free block in paragraphs (hex)
//   PARENT <pppp> <oooo> <ssss>
//                       optional: the parent's PSP segment, and the owner
//                       and size (paragraphs) of its memory block (hex)
//   CURSOR <rr> <cc>    optional: the cursor's row and column at the start,
//                       from 0 (hex)
//   END
// The optional lines come from the DOS recording program only.
// Values are escaped: "!" to "~" stand for themselves, except "%"; every
// other byte, the blank included, is "%" and two upper-case hex digits.
#pragma once

#include <stdint.h>

#include <optional>
#include <string>
#include <vector>

struct LaunchRecord {
    std::string program;                   // unescaped
    int tail_length = -1;                  // the length byte
    std::string tail;                      // bytes after the length byte, CR included
    std::string first_fcb;                 // 12 bytes
    std::string second_fcb;                // 12 bytes
    std::vector<std::string> environment;  // "NAME=value", in order
    int largest_free_block = -1;           // paragraphs; -1 when not recorded
    // The tail area's bytes after the CR that ends `tail`, up to the first
    // NUL; none when not recorded.
    std::optional<std::string> after_tail;
    // The parent's PSP segment and its memory block; -1 when not recorded.
    int parent_segment = -1, parent_block_owner = -1, parent_block_paragraphs = -1;
    int cursor_row = -1, cursor_column = -1;  // from 0; -1 when not recorded
};

// Parses a whole log. Returns false, with a message naming the line, when
// the text is not in the format above.
bool parse_record_log(const std::string& text, std::vector<LaunchRecord>* records,
                      std::string* error);
