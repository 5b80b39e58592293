// How a program started by the host's load and execute receives what a DOS
// child finds in its program segment prefix. Child programs of the host
// platform (the stand-in interpreter, the tests' recording programs) include
// this header; it needs nothing else of the host DOS.
//
// The child is started with:
//   argv[0]  the host path of the program file
//   argv[1]  the command tail: the bytes after the length byte, up to (not
//            including) the first CR; a NUL inside them ends the text early
//   argv[2]  FCB 1: its first 12 bytes (drive, 8 name bytes, 3 extension
//            bytes) as 24 upper-case hexadecimal digits
//   argv[3]  FCB 2, the same way
//   argv[4]  the tail's length byte, in decimal
//   envp     the DOS environment block's entries, in order, as they stand
// and its current directory is the DOS current directory. Its standard
// output and error land on the screen at the cursor, byte for byte (write
// CR LF for a new line, as a DOS program does); its exit status is the
// return code its parent reads with function 4Dh.
#pragma once

#include <stdint.h>
#include <string.h>

#include <string>

constexpr int child_argument_count = 5;  // argv[0] to argv[4]
constexpr size_t child_fcb_bytes = 12;   // drive, name, extension

struct ChildCall {
    std::string tail;  // the text after the length byte, up to the CR
    uint8_t tail_length;
    uint8_t first_fcb[child_fcb_bytes];
    uint8_t second_fcb[child_fcb_bytes];
};

inline int child_hex_digit(char digit) {
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'A' && digit <= 'F') {
        return digit - 'A' + 10;
    }
    return -1;
}

// Writes `count` bytes as upper-case hexadecimal digits.
inline std::string child_encode_hex(const uint8_t* bytes, size_t count) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    return text;
}

inline bool child_decode_hex(const char* text, uint8_t* bytes, size_t count) {
    if (strlen(text) != count * 2) {
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        const int high = child_hex_digit(text[2 * i]);
        const int low = child_hex_digit(text[2 * i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        bytes[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return true;
}

// Reads the arguments the platform passed. False when they are not in the
// platform's form (for instance when a person started the program by hand).
inline bool child_call_from_arguments(int argc, char** argv, ChildCall* call) {
    if (argc != child_argument_count) {
        return false;
    }
    if (!child_decode_hex(argv[2], call->first_fcb, child_fcb_bytes) ||
        !child_decode_hex(argv[3], call->second_fcb, child_fcb_bytes)) {
        return false;
    }
    const char* length = argv[4];
    if (*length == 0 || strlen(length) > 3) {
        return false;
    }
    unsigned value = 0;
    for (; *length != 0; ++length) {
        if (*length < '0' || *length > '9') {
            return false;
        }
        value = value * 10 + static_cast<unsigned>(*length - '0');
    }
    if (value > 255) {
        return false;
    }
    call->tail = argv[1];
    call->tail_length = static_cast<uint8_t>(value);
    return true;
}
