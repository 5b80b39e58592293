// What the menu screen must show, for the tests that look at it.
#pragma once

#include <string>

struct ExpectedLine {
    int row;  // from 0; every line starts at column 5 (index 4)
    const char* text;
};

inline constexpr ExpectedLine expected_menu_lines[] = {
    {4, "Enter  0   to EXIT to DOS."},
    {6, "Enter  1   to print an expanded alternate certification form"},
    {7, "           with 5 additional lines of text that include the"},
    {8, "           contents of a user modifiable file (kepCERT.DAT)"},
    {9, "           to be used as additional limiting condition(s)."},
    {11, "Enter  2   to print the alternate certification with FIRREA"},
    {12, "           statments and an Environmental Disclaimer."},
    {14, "Enter  3   to print an alternate certification with an Environmental"},
    {15, "           Disclaimer only (does not include the FIRREA statements)."},
};
