// The text form in which the DOS test drivers (tests/dos_programs/finddrv.cpp,
// mapdrv.cpp) write their results, produced here in-process on the host so
// that both runs can be compared line for line.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_text.h"

// The lines of a driver's output, without their CR LF.
inline std::vector<std::string> output_lines(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream stream(output);
    for (std::string line; std::getline(stream, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}
