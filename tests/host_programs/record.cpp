// The recording program of the host platform: tests copy it in as
// RENAME.COM or RENAME.EXE, as they do the DOS recording program in DOSBox,
// and read what the launcher passed. Each run appends one record to
// RECORD.LOG in the folder that holds the program file itself and ends with
// return code 0 (1 when the log cannot be written, 2 when it was not started
// by the host platform's load and execute).
//
// The record has the lines of tests/dos_programs/record.cpp (read by
// tests/support/record_log.h), each ended by CR LF:
//   RECORD
//   PROGRAM <path>    the program's host path
//   TAIL <ll> <text>  the tail's length byte, two hex digits, and the tail
//                     text the platform passed, with the CR that ends it
//   FCB1 <bytes>      drive, name and extension of FCB 1 (12 bytes)
//   FCB2 <bytes>      the same of FCB 2
//   ENV <entry>       one line for each environment entry, in order
//   END
// with the values escaped as there. There are no MEMORY and PARENT lines
// (the host's children do not share the utility's memory), no CURSOR line
// (they have no BIOS) and no AFTER line (the platform passes the tail up
// to its CR only).
#include <stdio.h>

#include <string>

#include "../../host/dos/child_interface.h"
#include "support/test_text.h"

extern char** environ;

namespace {

std::string bytes_of(const uint8_t* bytes, size_t count) {
    return std::string(reinterpret_cast<const char*>(bytes), count);
}

}  // namespace

int main(int argc, char** argv) {
    ChildCall call;
    if (!child_call_from_arguments(argc, argv, &call)) {
        return 2;
    }
    const std::string program = argv[0];
    const size_t slash = program.rfind('/');
    const std::string log =
        (slash == std::string::npos ? std::string() : program.substr(0, slash + 1)) + "RECORD.LOG";

    std::string record = "RECORD\r\n";
    record += "PROGRAM " + escape_text(program) + "\r\n";
    record += "TAIL " + child_encode_hex(&call.tail_length, 1) + " " +
              escape_text(call.tail + "\r") + "\r\n";
    record += "FCB1 " + escape_text(bytes_of(call.first_fcb, child_fcb_bytes)) + "\r\n";
    record += "FCB2 " + escape_text(bytes_of(call.second_fcb, child_fcb_bytes)) + "\r\n";
    for (char** entry = environ; *entry != nullptr; ++entry) {
        record += "ENV " + escape_text(*entry) + "\r\n";
    }
    record += "END\r\n";

    FILE* file = fopen(log.c_str(), "ab");
    if (file == nullptr) {
        return 1;
    }
    const bool written = fwrite(record.data(), 1, record.size(), file) == record.size();
    return (fclose(file) == 0 && written) ? 0 : 1;
}
