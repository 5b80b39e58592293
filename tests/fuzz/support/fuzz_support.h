// Shared by the fuzz targets: the host platform set up once per process,
// inputs cut into texts that each live in a heap block of their own (so that
// AddressSanitizer sees a read or write past their end), a small fixture
// folder, and the check that ends a run when an invariant breaks.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "host/dos/controls.h"

// Sets up the host platform for calls made in this process: no terminal,
// an empty keyboard, the DOS environment PATH= and COMSPEC=Z:\COMMAND.COM,
// kept as start-up keeps it. Runs once; later calls do nothing.
void fuzz_platform_once();

// The fixture folder, made once and made the current directory:
//   EXHIBIT.1 EXHIBIT.2 KEPCERT.DAT README A.B RO.TXT (read-only)
//   lower.txt, "long file name.text" (not a DOS name)
//   SUB\A.TXT SUB\B.TXT, ONLYDIRS\INNER\X.TXT, OUT\ (empty)
// It is removed when the process exits.
const std::string& fuzz_fixture_folder();

// Ends the run with the input when `holds` is false (libFuzzer reports the
// abort and keeps the input as a crash).
void fuzz_check(bool holds, const char* what);
#define FUZZ_STRINGIFY(x) #x
#define FUZZ_LINE(x) FUZZ_STRINGIFY(x)
#define FUZZ_CHECK(condition) \
    fuzz_check((condition), #condition " (" __FILE__ ":" FUZZ_LINE(__LINE__) ")")

// The input cut at NUL bytes into at most `parts` pieces; further NULs are
// dropped, and missing pieces are empty.
std::vector<std::string> split_input(const uint8_t* data, size_t size, size_t parts);

// A text in a heap block of exactly `front` free bytes, the text and its
// NUL: nothing around it belongs to the block.
class OwnedText {
  public:
    explicit OwnedText(const std::string& text, size_t front = 0);
    char* text() { return block_.get() + front_; }
    const char* text() const { return block_.get() + front_; }
    char* block() { return block_.get(); }
    size_t block_size() const { return size_; }

  private:
    std::unique_ptr<char[]> block_;
    size_t front_;
    size_t size_;
};

// A command tail with the free byte in front of it, always at one address:
// the host platform gives every object the program hands to load and
// execute a far address of its own, and has room for a few only. The bytes
// after the tail's NUL are poisoned, so AddressSanitizer reports a read or
// write past them as if the buffer ended there.
class TailArea {
  public:
    static constexpr size_t text_capacity = 300;
    // Writes the front byte, the text and a NUL; returns the text.
    char* set(const std::string& text);
    // The front byte, the text and its NUL as they are now.
    std::string contents() const { return std::string(bytes_, used_); }
    char front() const { return bytes_[0]; }

  private:
    char bytes_[1 + text_capacity];
    size_t used_ = 0;
};

// A CR-ended tail text as run_command prepares it in place.
struct PreparedTail {
    size_t counted;    // characters before the first CR
    size_t kept;       // the length byte: those less the trailing blanks
    std::string text;  // the trailing blanks turned into CRs
};
PreparedTail prepare_tail(const std::string& given);

// The platform of fuzz_platform_once with a launch hook that starts
// nothing (every program is not found): for the targets that reach the
// load-and-execute call.
void fuzz_platform_refusing_launches();

// The NUL-terminated string in `buffer` when its NUL lies within `size`
// bytes; fails the run otherwise.
std::string bounded_string(const char* buffer, size_t size, const char* what);
