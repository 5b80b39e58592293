// start_up against the host platform's memory arena and environment.
#include <gtest/gtest.h>

#include <string>

#include "common/process.h"
#include "dos/dos.h"
#include "host/dos/controls.h"
#include "setup/start_up.h"

namespace {

TEST(StartUp, KeepsTheStackAndFindsTheEnvironment) {
    host_set_environment({"PATH=C:\\BIN", "COMSPEC=Z:\\COMMAND.COM"});
    const uint16_t free_before = host_largest_free_block();
    start_up();
    // Segments count in paragraphs, so their difference is already a size: the block kept runs
    // from the program segment to the stack segment and paragraphs_past_stack beyond.
    const uint16_t kept =
        static_cast<uint16_t>(stack_segment() - program_segment() + paragraphs_past_stack);
    EXPECT_EQ(host_program_block_paragraphs(), kept);
    EXPECT_GT(host_largest_free_block(), free_before);

    std::string first;
    // Each environment string ends in a zero byte, so this reads the first one and stops before
    // COMSPEC.
    for (uint16_t offset = 0; far_read_byte(environment_segment(), offset) != 0; ++offset) {
        first += static_cast<char>(far_read_byte(environment_segment(), offset));
    }
    EXPECT_EQ(first, "PATH=C:\\BIN");
}

}  // namespace
