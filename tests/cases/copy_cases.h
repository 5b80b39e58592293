// The copies made by DOS, shared by the DOS runners: COPYDRV
// (tests/dos_programs/copydrv.cpp) copies SOURCE.BIN over DEST.BIN, which
// holds old_destination, in a folder of those two files. Sizes around the
// copy buffer of 0FFFh paragraphs (65,520 bytes), a small buffer, the
// console and no buffer at all (the driver took the memory).
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

inline const std::string old_destination = "old destination";

struct CopyCase {
    std::string name;
    std::string bytes;    // SOURCE.BIN's
    std::string command;  // the batch line, in the case folder
    int return_code;
    // DEST.BIN holds `bytes` afterwards, with SOURCE.BIN's date and time;
    // otherwise it is left as it was.
    bool copied;
    std::string screen;  // a text the screen shows afterwards, or ""
};

// Bytes of every value in an order that repeats only after 64 KiB, so that
// a block copied twice or skipped shows.
inline std::string varied_bytes(size_t count) {
    std::string bytes;
    uint32_t state = 12345;
    for (size_t i = 0; i < count; ++i) {
        state = state * 1103515245u + 12345u;
        bytes += static_cast<char>(state >> 16);
    }
    return bytes;
}

inline std::vector<CopyCase> copy_cases() {
    const std::string copy = "$BIN\\COPYDRV SOURCE.BIN DEST.BIN";
    const std::string note = "A NOTE FOR THE SCREEN";
    return {
        {"an empty file", "", copy, 0, true, ""},
        {"300 bytes", varied_bytes(300), copy, 0, true, ""},
        {"one whole buffer, 65,520 bytes", varied_bytes(65520), copy, 0, true, ""},
        {"a buffer and 16 bytes, 65,536", varied_bytes(65536), copy, 0, true, ""},
        {"four buffers, 200,000 bytes", varied_bytes(200000), copy, 0, true, ""},
        {"70,000 bytes through a buffer of 100h paragraphs", varied_bytes(70000), copy + " 100", 0,
         true, ""},
        {"to the console", note, "$BIN\\COPYDRV SOURCE.BIN CON", 0, false, note},
        {"no memory for a buffer", varied_bytes(300), copy + " 0", 1, false,
         "*** ERROR ***  Insufficient memory"},
    };
}
