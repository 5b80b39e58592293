// FCB 1 and FCB 2 filled from a command tail.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "launch/launch_record.h"

namespace {

// An FCB as its drive byte in hexadecimal and its 11 name bytes; the other
// 25 bytes must be zero.
std::string fcb_text(const Fcb& fcb) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&fcb);
    for (size_t i = 12; i < sizeof fcb; ++i) {
        if (bytes[i] != 0) {
            return "non-zero byte " + std::to_string(i);
        }
    }
    static const char digits[] = "0123456789ABCDEF";
    return std::string{digits[fcb.drive >> 4], digits[fcb.drive & 15]} +
           std::string(reinterpret_cast<const char*>(bytes) + 1, 11);
}

TEST(TailNames, FillsBothFcbs) {
    const struct {
        std::string tail;
        std::string first;
        std::string second;
    } cases[] = {
        {" kepcert.dat kepcert.bak\r", "00KEPCERT DAT", "00KEPCERT BAK"},
        {"a:x.txt B:Y\r", "01X       TXT", "02Y          "},
        {" averylongname.text short.c\r", "00AVERYLONTEX", "00SHORT   C  "},
        {" *.* ?A.B?\r", "00*       *  ", "00?A      B? "},
        {"     \r", "00           ", "00           "},
        {"\r a b\r", "00           ", "00           "},
        {" a.b.c d..e\r", "00A       B.C", "00D       .E "},
        {" one two three\r", "00ONE        ", "00TWO        "},
        // Only the blank separates names; a directory part lands in the name.
        {" sub\\x,y;z/w\r", "00SUB\\X,Y;   ", "00           "},
        // Any character before ":" is a drive; the name may then be empty.
        {" 5:a x: y\r", "F5A          ", "18           "},
        // A NUL is an ordinary character here: the CR ends the tail.
        {std::string(" a\0b c\r", 7), std::string("00A\0B        ", 13), "00C          "},
    };
    for (const auto& test : cases) {
        parse_tail_names(test.tail.c_str());
        EXPECT_EQ(fcb_text(launch_fcbs[0]), test.first) << test.tail;
        EXPECT_EQ(fcb_text(launch_fcbs[1]), test.second) << test.tail;
    }
}

TEST(TailNames, NeverReadsPastTheTailArea) {
    // No CR within the 127 bytes of a tail: a name after them is not taken.
    char tail[200];
    memset(tail, ' ', sizeof tail);
    memcpy(tail + tail_area_size, "X\r", 2);
    parse_tail_names(tail);
    EXPECT_EQ(fcb_text(launch_fcbs[0]), "00           ");
    memcpy(tail + tail_area_size - 1, "X\r", 2);
    parse_tail_names(tail);
    EXPECT_EQ(fcb_text(launch_fcbs[0]), "00X          ");
}

}  // namespace
