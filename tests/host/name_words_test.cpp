// The words a folder's names are hashed through hold each byte of the name
// in its place and nothing after its end, whatever its length.
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "host/dos_names/dos_name_table.h"

TEST(NameWords, HoldTheNameAndZerosAfterIt) {
    const char bytes[] =
        "\x81"
        "Bc.dEf~@1z9";
    for (size_t length = 0; length <= sizeof bytes - 1; ++length) {
        // Exactly the name's bytes: a read past them is a sanitizer's error.
        const std::vector<char> name(bytes, bytes + length);
        uint64_t expected[2] = {0, 0};
        if (length > 0) {  // an empty vector's data() may be null
            memcpy(expected, name.data(), length);
        }
        uint64_t words[2] = {~0u, ~0u};
        dos_name_words(name.data(), length, words);
        EXPECT_EQ(words[0], expected[0]) << length;
        EXPECT_EQ(words[1], expected[1]) << length;
    }
}
