// DOS buffered keyboard input: editing, echo, the maximum, and the end of
// the input; what standard input is (device information, input status).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "dos/dos.h"
#include "host/dos/controls.h"

namespace {

// A keyboard record with a guard behind it, to show that nothing is written
// past the record whatever its maximum byte says.
struct [[gnu::packed]] GuardedBuffer {
    KeyboardBuffer buffer;
    uint8_t guard[8];
};

struct Line {
    std::string text;
    int count;
};

Line read_one(GuardedBuffer& record, uint8_t maximum) {
    record.buffer.maximum = maximum;
    record.buffer.count = 0;
    dos_buffered_input(&record.buffer);
    EXPECT_EQ(record.buffer.text[record.buffer.count], '\r');
    return {std::string(record.buffer.text, record.buffer.count), record.buffer.count};
}

struct InputCase {
    const char* name;
    uint8_t maximum;
    std::string keys;
    std::string text;  // the line DOS returns
    std::string echo;  // the start of screen row 0 afterwards
    int bells;
};

TEST(BufferedInput, EditsEchoesAndStopsAtTheMaximum) {
    const std::string long_line(130, 'x');
    const InputCase cases[] = {
        {"one key", 128, "2\r", "2", "2 ", 0},
        {"backspace edits", 128, "12\b3\r", "13", "13 ", 0},
        {"delete key edits", 128, "AB\x7f\r", "A", "A ", 0},
        {"backspace on an empty line", 128, "\b\bA\r", "A", "A ", 0},
        {"line feed is Enter", 128, "7\n", "7", "7 ", 0},
        {"bell past maximum - 1", 4, "ABCDE\r", "ABC", "ABC ", 2},
        {"127 of 130 characters", 128, long_line + "\r", std::string(127, 'x'),
         std::string(80, 'x'), 3},
        {"control key shows as ^A", 128, "\x01\r", "\x01", "^A ", 0},
        {"backspace erases both columns of ^A", 128, "\x01\bZ\r", "Z", "Z  ", 0},
        {"escape drops the line", 128,
         "AB\x1b"
         "C\r",
         "C", "AB\\ ", 0},
        {"maximum above the record", 255, std::string(200, 'y') + "\r", std::string(127, 'y'),
         std::string(80, 'y'), 73},
    };
    for (const InputCase& test : cases) {
        SCOPED_TRACE(test.name);
        host_reset_screen();
        host_set_keyboard_input(test.keys);
        GuardedBuffer record;
        memset(record.guard, 0x5A, sizeof record.guard);
        const Line line = read_one(record, test.maximum);
        EXPECT_EQ(line.text, test.text);
        EXPECT_EQ(host_screen_row(0).substr(0, test.echo.size()), test.echo);
        EXPECT_EQ(host_screen().bells, test.bells);
        for (const uint8_t byte : record.guard) {
            EXPECT_EQ(byte, 0x5A);
        }
    }
}

TEST(BufferedInput, EnterEchoesCarriageReturnOnly) {
    host_reset_screen();
    bios_set_cursor(21, 4);
    host_set_keyboard_input("1\r\n2\r");
    GuardedBuffer record;
    EXPECT_EQ(read_one(record, 128).text, "1");
    EXPECT_EQ(host_screen().cursor_row, 21);
    EXPECT_EQ(host_screen().cursor_column, 0);
    // The LF of a CR LF pair belongs to the first Enter.
    EXPECT_EQ(read_one(record, 128).text, "2");
    EXPECT_EQ(host_screen().cursor_row, 21);
}

void show_row_and_exit(uint8_t return_code) {
    fprintf(stderr, "[%s]", host_screen_row(0).substr(0, 8).c_str());
    _exit(return_code);
}

[[noreturn]] void read_until_the_end(const char* keys) {
    host_reset_screen();
    host_set_terminate_hook(show_row_and_exit);
    host_set_keyboard_input(keys);
    GuardedBuffer record;
    read_one(record, 128);
    _exit(99);  // not reached when the run ends as it should
}

// The end of the input and Ctrl-C end the run as Ctrl-C does under DOS.
TEST(BufferedInputDeathTest, EndOfInputAndCtrlCEndTheRun) {
    for (const char* keys : {"12",
                             "12\x03"
                             "9\r"}) {
        SCOPED_TRACE(keys);
        EXPECT_EXIT(read_until_the_end(keys), testing::ExitedWithCode(host_break_return_code),
                    "\\[12\\^C    \\]");
    }
}

// Standard input redirected from a file or a pipe is a file to DOS, and its
// line is read from there; the keys of a test are typed on the console, a
// device.
TEST(DeviceInformation, RedirectedStandardInputIsAFile) {
    const int saved_input = dup(STDIN_FILENO);
    for (const bool pipe_input : {false, true}) {
        SCOPED_TRACE(pipe_input ? "pipe" : "file");
        int descriptor;
        if (pipe_input) {
            int ends[2];
            ASSERT_EQ(pipe(ends), 0);
            ASSERT_EQ(write(ends[1], "1\r", 2), 2);
            close(ends[1]);
            descriptor = ends[0];
        } else {
            char path[] = "/tmp/certmenu-input-XXXXXX";
            descriptor = mkstemp(path);
            ASSERT_GE(descriptor, 0);
            unlink(path);
            ASSERT_EQ(write(descriptor, "1\r", 2), 2);
            lseek(descriptor, 0, SEEK_SET);
        }
        dup2(descriptor, STDIN_FILENO);
        close(descriptor);
        char* no_host_environment[] = {nullptr};
        host_initialize(no_host_environment, CERTMENU_DRIVE_Z);  // keys from standard input

        const DosResult information = dos_device_information(handle_standard_input);
        EXPECT_FALSE(information.failed);
        EXPECT_EQ(information.value & device_information_device, 0);
        GuardedBuffer record;
        EXPECT_EQ(read_one(record, 128).text, "1");
    }
    dup2(saved_input, STDIN_FILENO);
    close(saved_input);

    host_set_keyboard_input("");
    EXPECT_NE(dos_device_information(handle_standard_input).value & device_information_device, 0);
}

}  // namespace
