// The keys a terminal sends, as the host DOS's line input gets them: the key
// decoder (sequences, a lone ESC, NUL) and the line input's extended keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/dos.h"
#include "host/dos/controls.h"
#include "host/internal_units.h"

using namespace std::string_literals;

namespace {

// Bytes as a terminal sends them: each piece at once, the decoder's wait
// running out between two pieces.
class PiecesSource {
  public:
    explicit PiecesSource(std::vector<std::string> pieces) : pieces_(std::move(pieces)) {}

    int read(int wait_ms) {
        for (;;) {
            if (piece_ >= pieces_.size()) {
                return key_byte_end;
            }
            if (position_ < pieces_[piece_].size()) {
                return static_cast<unsigned char>(pieces_[piece_][position_++]);
            }
            ++piece_;
            position_ = 0;
            if (wait_ms >= 0 && piece_ < pieces_.size()) {
                return key_byte_timeout;
            }
        }
    }

  private:
    std::vector<std::string> pieces_;
    size_t piece_ = 0, position_ = 0;
};

std::string decoded(const std::vector<std::string>& pieces) {
    PiecesSource source(pieces);
    KeyDecoder decoder([&](int wait_ms) { return source.read(wait_ms); });
    std::string keys;
    int key;
    while (decoder.next(&key)) {
        keys += static_cast<char>(key);
    }
    return keys;
}

struct DecoderCase {
    const char* name;
    std::vector<std::string> pieces;
    std::string keys;  // 00h and a scan code for an extended key
};

TEST(KeyDecoder, SequencesLoneEscapeAndNul) {
    const DecoderCase cases[] = {
        {"plain keys as they are", {"2x\r\x7f"}, "2x\r\x7f"},
        {"NUL is the extended key Ctrl-@", {"2\0xyz\r"s}, "2\0\x03xyz\r"s},
        {"ESC alone once the wait runs out",
         {"1\x1b", "0\r"},
         "1\x1b"
         "0\r"},
        {"ESC at the end of the input", {"1\x1b"}, "1\x1b"},
        {"cursor left, CSI and SS3", {"\x1b[D\x1bOD"}, "\0\x4b\0\x4b"s},
        {"other sequences dropped whole",
         {"3\x1b[1;5D\x1b[15~\x1bOP\x1b[[A\x1b[?1;2c\x1b[2 q9"},
         "39"},
        {"ESC [ then Enter: nothing swallowed", {"\x1b[\r2\r"}, "\x1b[\r2\r"},
        {"ESC [ digits then Enter", {"\x1b[12\r"}, "\x1b[12\r"},
        {"a sequence cut off by the wait", {"\x1b[1", "2\r"}, "\x1b[12\r"},
        {"SS3 cut off by Enter", {"\x1bO\r"}, "\x1bO\r"},
        {"ESC and a key at once",
         {"\x1b"
          "2\r"},
         "\x1b"
         "2\r"},
        {"ESC, then ESC and a sequence",
         {"\x1b\x1b[A5"},
         "\x1b"
         "5"},
        {"a parameter after an intermediate", {"\x1b[ 1q"}, "\x1b[ 1q"},
        {"no sequence is that long",
         {"\x1b[" + std::string(20, '1') + "A"},
         "\x1b[" + std::string(20, '1') + "A"},
    };
    for (const DecoderCase& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(decoded(test.pieces), test.keys);
    }
}

struct ExtendedCase {
    const char* name;
    std::string keys;
    std::string text;  // the line DOS returns
    std::string echo;  // the start of screen row 0 afterwards
};

// A run that ends (a scan code taken for Ctrl-C) fails the case, not the
// test program.
struct RunEnded {
    uint8_t return_code;
};
[[noreturn]] void end_by_throwing(uint8_t return_code) {
    throw RunEnded{return_code};
}

// DOS's line input never stores 00h: it leads an extended key, whose scan
// code is the next byte.
TEST(BufferedInput, DropsExtendedKeysAndErasesOnCursorLeft) {
    const ExtendedCase cases[] = {
        {"the terminal's Ctrl-@", "2\0\x03xyz\r"s, "2xyz", "2xyz "},
        {"the byte after 00h is its scan code", "2\0xyz\r"s, "2yz", "2yz "},
        {"cursor left erases", "12\0\x4b"s + "3\r", "13", "13 "},
        {"template keys (F3, Ins) are dropped", "5\0\x3d\0\x52\r"s, "5", "5 "},
    };
    for (const ExtendedCase& test : cases) {
        SCOPED_TRACE(test.name);
        host_reset_screen();
        host_set_keyboard_input(test.keys);
        KeyboardBuffer buffer{};
        buffer.maximum = 128;
        host_set_terminate_hook(end_by_throwing);
        try {
            dos_buffered_input(&buffer);
            EXPECT_EQ(std::string(buffer.text, buffer.count), test.text);
            EXPECT_EQ(host_screen_row(0).substr(0, test.echo.size()), test.echo);
        } catch (const RunEnded& ended) {
            ADD_FAILURE() << "the run ended, return code " << int(ended.return_code);
        }
        host_set_terminate_hook(nullptr);
    }
}

}  // namespace
