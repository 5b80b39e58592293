// Reads the log of the recording programs: tests/dos_programs/record.cpp in
// DOSBox and its host twin in tests/host_programs/ both append one record
// per run in this format (each line ended by CR LF or LF):
//   RECORD
//   PROGRAM <path>      the program's own path as DOS gave it
//   TAIL <ll> <text>    the length byte at PSP:80h (two hex digits), then
//                       the bytes from PSP:81h up to and including the CR
//   FCB1 <bytes>        12 bytes at PSP:5Ch: drive, 8-byte name, extension
//   FCB2 <bytes>        12 bytes at PSP:6Ch
//   ENV <entry>         one line per environment entry, in order
//   MEMORY <pppp>       optional: largest free block in paragraphs (hex)
//   END
// Values are escaped: "!" to "~" stand for themselves, except "%"; every
// other byte, the blank included, is "%" and two upper-case hex digits.
#pragma once

#include <stdint.h>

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
};

// Parses a whole log. Returns false, with a message naming the line, when
// the text is not in the format above.
bool parse_record_log(const std::string& text, std::vector<LaunchRecord>* records,
                      std::string* error);
