// The string helpers.
#include "common/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The returned position is the start of the next copy: "ab" and its NUL fill bytes 0 to 2, so "cd"
// begins at 3.
TEST(TextCopy, CopiesWithNulAndReturnsThePositionAfterIt) {
    char buffer[16];
    char* after = text_copy("ab", buffer);
    EXPECT_EQ(after, buffer + 3);
    text_copy("cd", after);
    // The length 6 is given because a plain C string comparison would stop at the first NUL and
    // miss the second text.
    EXPECT_EQ(std::string(buffer, 6), std::string("ab\0cd\0", 6));
}

TEST(TextAppend, WritesOverTheNul) {
    char buffer[16] = "ab";
    text_append("", buffer);
    text_append("cd", buffer);
    EXPECT_STREQ(buffer, "abcd");
}

TEST(TextEqualNocase, FoldsOnlyLettersAndNeedsTheSameEnd) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {"", "", true},
        {"kepCERT.DAT", "KEPcert.dat", true},
        {"0", "0", true},
        {"a", "ab", false},
        {"ab", "a", false},
        {"0", "0 ", false},
        // Only a to z fold: these differ from their "upper case" by 32 too.
        {"{", "[", false},
        {"`", "@", false},
        {"\xe1", "\xc1", false},
    };
    // The result must be the same whether the shorter text is first or second, hence both "a",
    // "ab" and "ab", "a".
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(text_equal_nocase(c.a, c.b), c.equal);
    }
}

// The caller's pointer moves one character a call. "{" is 32 above "[", so it shows that only
// letters are folded.
TEST(UpcaseNext, ReturnsUpperCaseAndAdvances) {
    const char* text = "a{Z";
    EXPECT_EQ(upcase_next(&text), 'A');
    EXPECT_EQ(upcase_next(&text), '{');
    EXPECT_EQ(upcase_next(&text), 'Z');
    EXPECT_EQ(*text, '\0');
}

// Blanks count and the CR does not: " a b\rc" gives 4.
TEST(CountToCr, StopsAtCrOrNul) {
    EXPECT_EQ(count_to_cr(""), 0u);
    EXPECT_EQ(count_to_cr("abc"), 3u);
    EXPECT_EQ(count_to_cr(" a b\rc"), 4u);
    EXPECT_EQ(count_to_cr("\r"), 0u);
}

TEST(BoundedText, WritesOnlyWhatFitsWhole) {
    char buffer[6] = "xxxxx";
    // The size includes the NUL: "abcdef" needs 7 bytes and is refused before anything is written,
    // while "abcde" needs exactly 6.
    EXPECT_FALSE(text_copy_bounded("abcdef", buffer, 6));
    EXPECT_STREQ(buffer, "xxxxx");
    EXPECT_TRUE(text_copy_bounded("abcde", buffer, 6));
    EXPECT_STREQ(buffer, "abcde");

    char joined[6] = "ab";
    EXPECT_FALSE(text_append_bounded("cdef", joined, 6));
    EXPECT_STREQ(joined, "ab");
    EXPECT_TRUE(text_append_bounded("cde", joined, 6));
    EXPECT_STREQ(joined, "abcde");
    // Even an empty piece fails here, since the five characters already joined and their NUL need
    // 6 bytes, not 5.
    EXPECT_FALSE(text_append_bounded("", joined, 5));
}

// Each piece in turn while the whole fits; the first that does not stops
// the join with what came before it in place.
TEST(BoundedText, AppendsEachPieceWhileItFits) {
    char buffer[6] = "a";
    const char* const fitting[] = {"b", "", "cde", nullptr};
    EXPECT_TRUE(text_append_each(fitting, buffer, 6));
    EXPECT_STREQ(buffer, "abcde");

    // "a" and "bc" make three characters; "def" would need 7 bytes with the NUL. "g" would still
    // fit, but is not tried after the refusal.
    char cut[6] = "a";
    const char* const too_long[] = {"bc", "def", "g", nullptr};
    EXPECT_FALSE(text_append_each(too_long, cut, 6));
    EXPECT_STREQ(cut, "abc");

    // Only the null pointer ends a list; the empty string among the fitting pieces above does not.
    const char* const none[] = {nullptr};
    EXPECT_TRUE(text_append_each(none, cut, 6));
    EXPECT_STREQ(cut, "abc");
}

}  // namespace
