// The error report: DOS's message for a code, after "*** ERROR ***  ".
#include "files/dos_error.h"

#include "common/text.h"
#include "console/writer.h"
#include "dos/layouts.h"

namespace {

// The messages of codes 1 to 18 one after another, each ended by its NUL;
// code 14 is reserved by DOS and its entry is empty.
constexpr char messages[] =
    "Invalid function number\0"
    "File not found\0"
    "Path not found\0"
    "Too many open files\0"
    "Access denied\0"
    "Invalid handle\0"
    "Memory control blocks destroyed\0"
    "Insufficient memory\0"
    "Invalid memory block address\0"
    "Invalid environment\0"
    "Invalid format\0"
    "Invalid access code\0"
    "Invalid data\0"
    "\0"
    "Invalid drive specified\0"
    "Attempted to remove the current directory\0"
    "Not same device\0"
    "No more files";
constexpr uint16_t last_code = dos_error::no_more_files;
constexpr char unknown_error[] = "Unknown error";

}  // namespace

const char* dos_error_message(uint16_t code) {
    if (code == 0 || code > last_code) {
        return unknown_error;
    }
    const char* message = messages;
    for (uint16_t skipped = 1; skipped < code; ++skipped) {
        message += text_length(message) + 1;
    }
    return *message == character_nul ? unknown_error : message;
}

void report_dos_error(uint16_t code) {
    put_text("*** ERROR ***  ");
    put_text(dos_error_message(code));
    put_text(line_end);
}
